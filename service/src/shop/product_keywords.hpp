// SEO keywords for a shop product, made without a language model: the
// platform and product words found in its titles and description, in both
// languages. When the console gains AI providers, a language model writes
// these instead and this stays as the answer while none is configured.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::shop {

inline constexpr std::size_t kMaxGeneratedKeywords = 12;

struct KeywordSource {
    std::string_view title;
    std::string_view title_en;
    std::string_view content;
    std::string_view content_en;
};

// The words found, Chinese before English for each, without repeats (letter
// case aside), at most kMaxGeneratedKeywords; the title alone when nothing
// known is found.
std::vector<std::string> product_keywords(const KeywordSource& source);

}  // namespace lumora::shop
