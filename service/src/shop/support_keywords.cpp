/*
 * Turns text into a set of keywords and counts how many keywords two sets share. keywords walks
 * the text one UTF-8 code point at a time. ASCII letters and digits build Latin words, and Han,
 * kana and Hangul build runs that are cut into overlapping two-character pairs. Any other
 * character ends both. Collector keeps the current word and run and moves them into the output,
 * dropping stop words and stop pairs.
 */
#include "shop/support_keywords.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace lumora::shop {
namespace {

constexpr std::size_t kMinWordChars = 2;
// A trailing s is removed only from words of at least this length that do not end in "ss": "plans"
// becomes "plan", while "bus" and "class" stay as they are.
constexpr std::size_t kMinStemmedChars = 4;

constexpr auto kStopWords = std::to_array<std::string_view>(
    {"an",    "and",  "are",  "am",      "any",   "at",    "be",   "can",   "could", "did",
     "do",    "does", "for",  "from",    "get",   "has",   "have", "hello", "hi",    "how",
     "if",    "in",   "is",   "it",      "its",   "me",    "much", "my",    "not",   "of",
     "on",    "or",   "our",  "please",  "so",    "that",  "the",  "there", "this",  "to",
     "was",   "we",   "what", "when",    "where", "which", "who",  "why",   "will",  "with",
     "would", "you",  "your", "account", "about"});

constexpr auto kStopPairs = std::to_array<std::string_view>(
    {"请问", "你们", "我们", "什么", "怎么", "如何", "可以", "一下", "这个", "那个", "是否", "有没",
     "没有", "多少", "账号", "帐号", "你好", "谢谢"});

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view word) {
    for (const std::string_view entry : list) {
        if (entry == word) {
            return true;
        }
    }
    return false;
}

// The code point at `at` (U+FFFD for a malformed sequence).
std::uint32_t code_point_at(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    switch (length) {
        case 2:
            return ((byte(0) & 0x1FU) << 6U) | (byte(1) & 0x3FU);
        case 3:
            return ((byte(0) & 0x0FU) << 12U) | ((byte(1) & 0x3FU) << 6U) | (byte(2) & 0x3FU);
        case 4:
            return ((byte(0) & 0x07U) << 18U) | ((byte(1) & 0x3FU) << 12U) |
                   ((byte(2) & 0x3FU) << 6U) | (byte(3) & 0x3FU);
        default:
            return byte(0) < 0x80U ? byte(0) : 0xFFFDU;
    }
}

// Han characters, kana and Hangul: the scripts written without spaces.
bool is_cjk_letter(std::uint32_t cp) {
    return (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
           (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF);
}

bool is_ascii_alnum(std::uint32_t cp) {
    return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
}

class Collector {
public:
    explicit Collector(Keywords& out) : out_(out) {}

    void word_char(char c) { word_ += c; }
    void cjk_char(std::string_view bytes) { run_.emplace_back(bytes); }

    void end_word() {
        std::string word = ascii_lower(word_);
        word_.clear();
        // Short words and stop words are dropped before the s is removed. The stem is checked
        // again because removing the s can produce a stop word, as "hows" becomes "how".
        if (word.size() < kMinWordChars || listed(kStopWords, word)) {
            return;
        }
        if (word.size() >= kMinStemmedChars && word.back() == 's' && !word.ends_with("ss")) {
            word.pop_back();
        }
        if (!listed(kStopWords, word)) {
            out_.insert(std::move(word));
        }
    }

    void end_run() {
        // A run of n characters gives n - 1 pairs: ABCD gives AB, BC and CD, and a single
        // character gives none.
        for (std::size_t i = 0; i + 1 < run_.size(); ++i) {
            std::string pair = run_[i] + run_[i + 1];
            if (!listed(kStopPairs, pair)) {
                out_.insert(std::move(pair));
            }
        }
        run_.clear();
    }

private:
    Keywords& out_;
    std::string word_;
    std::vector<std::string> run_;
};

}  // namespace

// Reads the length from the lead byte's high bits. A sequence cut off by the end of the text, or
// with a following byte that is not 10xxxxxx, gives 1. The scan then advances one byte and never
// reads past the end.
std::size_t code_point_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
    }
    if (at + length > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0U) != 0x80U) {
            return 1;
        }
    }
    return length;
}

// Only A to Z change. Other bytes, including those of multi-byte UTF-8, are left as they are.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

Keywords keywords(std::string_view text) {
    Keywords out;
    Collector collector(out);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = code_point_length(text, at);
        const std::uint32_t cp = code_point_at(text, at, length);
        // A Latin character closes any open CJK run, and a CJK character closes any open Latin
        // word. So "vip" followed by two Han characters yields "vip" and one pair.
        if (is_ascii_alnum(cp)) {
            collector.end_run();
            // cp is ASCII here, so the single byte at this position is the whole character.
            collector.word_char(text[at]);
        } else if (is_cjk_letter(cp)) {
            collector.end_word();
            collector.cjk_char(text.substr(at, length));
        } else {
            collector.end_word();
            collector.end_run();
        }
        at += length;
    }
    // Flushes whatever word or run is still open when the text ends.
    collector.end_word();
    collector.end_run();
    return out;
}

// The score is the number of the question's keywords also found in text: {plan, price} against
// {price, refund} gives 1.
int overlap(const Keywords& question, const Keywords& text) {
    int shared = 0;
    for (const std::string& word : question) {
        if (text.contains(word)) {
            ++shared;
        }
    }
    return shared;
}

}  // namespace lumora::shop
