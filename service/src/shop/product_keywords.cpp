/*
 * Finds known platform and product words in a product's titles and descriptions and returns their
 * Chinese and English display forms. The four texts are joined with newlines and lowered, then
 * each entry of kWords is tested in table order. A hit adds both forms through add, which drops
 * repeats and stops at the cap, so the table order decides which words survive the cap.
 */
#include "shop/product_keywords.hpp"

#include <algorithm>
#include <array>

#include "util/text.hpp"

namespace lumora::shop {
namespace {

struct Word {
    // Entries with fewer needles leave trailing empty views, which the match at product_keywords
    // skips.
    std::array<std::string_view, 4> needles;  // lower case; empty ones unused
    std::string_view zh;
    std::string_view en;
};

// Platforms first, then what kind of account it is and how it comes.
const std::array kWords{
    Word{{"instagram", "ins"}, "Instagram", "Instagram"},
    Word{{"telegram", "电报", "tg"}, "电报", "Telegram"},
    Word{{"twitter", "推特"}, "推特", "Twitter"},
    Word{{"tiktok", "抖音"}, "抖音", "TikTok"},
    Word{{"facebook", "脸书"}, "脸书", "Facebook"},
    Word{{"linkedin", "领英"}, "领英", "LinkedIn"},
    Word{{"whatsapp"}, "WhatsApp", "WhatsApp"},
    Word{{"reddit"}, "Reddit", "Reddit"},
    Word{{"gmail", "谷歌邮箱"}, "谷歌邮箱", "Gmail"},
    Word{{"outlook", "hotmail"}, "微软邮箱", "Outlook"},
    Word{{"discord"}, "Discord", "Discord"},
    Word{{"youtube", "油管"}, "油管", "YouTube"},
    Word{{"vk"}, "VK", "VK"},
    Word{{"steam"}, "Steam", "Steam"},
    Word{{"chatgpt", "openai"}, "ChatGPT", "ChatGPT"},
    Word{{"老号", "aged"}, "老号", "aged account"},
    Word{{"新号", "fresh"}, "新号", "fresh account"},
    Word{{"会员", "premium"}, "会员号", "premium account"},
    Word{{"二步验证", "2fa", "两步验证"}, "二步验证", "2FA"},
    Word{{"session"}, "session 登录", "session login"},
    Word{{"实卡", "real sim"}, "实卡注册", "real SIM"},
    Word{{"批量", "bulk", "批发"}, "批量账号", "bulk accounts"},
    Word{{"邮箱", "email", "e-mail", "mailbox"}, "邮箱", "email"},
    Word{{"粉丝", "followers"}, "粉丝", "followers"},
    Word{{"美国", "usa", "us"}, "美国", "US"},
    Word{{"账号", "account"}, "账号", "account"},
};

// ASCII only, like the needles, so the UTF-8 bytes of Chinese text stay as stored.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_word_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Latin needles match whole words ("us" is not in "business"); others
// anywhere.
bool contains(std::string_view text, std::string_view needle) {
    // The needle's first byte decides whole-word matching: "real sim", "2fa" and "us" count as
    // Latin, while Chinese needles match anywhere.
    const bool latin = is_word_char(needle.front());
    // The search goes on after a rejected hit. In "bus us", "us" at 1 follows 'b' and fails, while
    // "us" at 4 is bounded by a space and the end, so it matches.
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + 1)) {
        const std::size_t end = at + needle.size();
        if (!latin || ((at == 0 || !is_word_char(text[at - 1])) &&
                       (end == text.size() || !is_word_char(text[end])))) {
            return true;
        }
    }
    return false;
}

// The comparison ignores letter case, so entries whose zh and en are the same ("Instagram") add
// one keyword; words past the cap are dropped silently.
void add(std::vector<std::string>& keywords, std::string_view word) {
    const bool seen = std::any_of(keywords.begin(), keywords.end(), [&](const std::string& k) {
        return util::equals_ignoring_case(k, word);
    });
    if (!seen && keywords.size() < kMaxGeneratedKeywords) {
        keywords.emplace_back(word);
    }
}

}  // namespace

std::vector<std::string> product_keywords(const KeywordSource& source) {
    std::string text;
    for (const std::string_view part :
         {source.title, source.title_en, source.content, source.content_en}) {
        text += part;
        text += '\n';
    }
    std::transform(text.begin(), text.end(), text.begin(), lower);
    std::vector<std::string> keywords;
    for (const Word& word : kWords) {
        if (std::any_of(word.needles.begin(), word.needles.end(), [&](std::string_view needle) {
                return !needle.empty() && contains(text, needle);
            })) {
            add(keywords, word.zh);
            add(keywords, word.en);
        }
    }
    // Only when no known word is found does the trimmed title become the single keyword.
    if (keywords.empty()) {
        add(keywords, util::trimmed(source.title));
    }
    return keywords;
}

}  // namespace lumora::shop
