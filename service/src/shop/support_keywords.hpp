// The words a chat question and a text have in common, for the assistant's
// matching of FAQ entries and products: Latin words (lower-cased, a plural
// "s" dropped) and, since Chinese, Japanese and Korean are written without
// spaces, every pair of neighbouring characters. Words that say nothing
// about the topic ("how", "please", "请问", and "account", which every
// product of this shop is) are left out.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace lumora::shop {

using Keywords = std::set<std::string, std::less<>>;

Keywords keywords(std::string_view text);

// How many of the question's keywords the text has.
int overlap(const Keywords& question, const Keywords& text);

// Each code point of UTF-8 text in turn; a byte that does not start a valid
// sequence counts as one code point of its own.
std::size_t code_point_length(std::string_view text, std::size_t at);

// The text with ASCII letters lower-cased (other bytes as they are).
std::string ascii_lower(std::string_view text);

}  // namespace lumora::shop
