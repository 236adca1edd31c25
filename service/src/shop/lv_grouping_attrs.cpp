/*
 * Reads grouping attributes out of item titles and stores them. normalised_title folds a title
 * into lower-case words separated by single spaces. title_attrs runs the English title through it
 * and matches the words against fixed region and feature tables and against age and quantity
 * patterns, while the Chinese title is searched for fixed substrings. extract_attrs applies
 * title_attrs to a batch of items with no attrs yet and writes the JSON back, so repeated calls
 * work through a subcategory batch by batch.
 */
#include <algorithm>
#include <cctype>
#include <regex>

#include "shop/lv_grouping.hpp"
#include "shop/support_keywords.hpp"

namespace lumora::shop {

using nlohmann::json;

std::string normalised_title(std::string_view text) {
    std::string source = ascii_lower(text);
    // Dashes between years ("2019–2021") and the middle dots, commas and
    // bullets of titles separate like ASCII punctuation.
    for (const std::string_view mark :
         {"\u2013", "\u2014", "\uff5e", "\u00b7", "\u2022", "\u3001", "\uff0c", "\uff1a"}) {
        // Searching resumes at the replaced position; the single space put there cannot match a
        // mark.
        for (std::size_t at = source.find(mark); at != std::string::npos;
             at = source.find(mark, at)) {
            source.replace(at, mark.size(), " ");
        }
    }
    std::string out;
    bool gap = false;
    for (const char c : source) {
        const auto u = static_cast<unsigned char>(c);
        // Letters, digits, '+' and every byte at or above 0x80 are kept, so multi-byte UTF-8 text
        // such as Chinese survives whole. Each run of anything else becomes one space, with none
        // at either end. For example, "US--Fresh 2019–2021!" becomes "us fresh 2019 2021". The
        // unsigned char cast gives isalnum the non-negative value it requires.
        if (std::isalnum(u) != 0 || c == '+' || u >= 0x80) {
            if (gap && !out.empty()) {
                out += ' ';
            }
            out += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

namespace {

// Padding both sides with spaces matches whole words or phrases of normalised text. "usa" does not
// match the word "us", and "e mail" matches as a two-word phrase.
bool has_word(const std::string& words, std::string_view word) {
    const std::string padded = " " + words + " ";
    return padded.find(" " + std::string(word) + " ") != std::string::npos;
}

bool has_text(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

struct Region {
    std::string_view code;
    std::vector<std::string_view> words;  // whole words of the English title
    std::vector<std::string_view> zh;     // parts of the Chinese title
};

// Regions are checked in this order and the first one named wins, so a title naming both US and UK
// is tagged US.
const std::vector<Region>& regions() {
    static const std::vector<Region> kRegions = {
        {"US", {"us", "usa", "+1"}, {"美国"}},
        {"UK", {"uk", "gb", "+44"}, {"英国"}},
        {"EU", {"eu", "europe"}, {"欧洲"}},
        {"ID", {"indonesia", "+62"}, {"印尼", "印度尼西亚"}},
        {"RU", {"ru", "russia", "+7"}, {"俄罗斯"}},
        {"WW", {"worldwide", "global", "mix"}, {"全球", "混合"}},
    };
    return kRegions;
}

struct Feature {
    std::string_view name;
    std::vector<std::string_view> words;
    std::vector<std::string_view> zh;
};

// Every feature named is recorded, in the order of this table. Because English words match whole,
// "unverified" does not also set "verified".
const std::vector<Feature>& features() {
    static const std::vector<Feature> kFeatures = {
        {"2fa", {"2fa"}, {"二步验证", "双重验证"}},
        {"email", {"email", "e mail", "mail"}, {"邮箱"}},
        {"phone", {"phone", "sms"}, {"手机"}},
        {"posts", {"posts", "post"}, {"帖子"}},
        {"followers", {"followers"}, {"粉丝"}},
        {"protocol", {"protocol"}, {"协议"}},
        {"session", {"session"}, {}},
        {"tdata", {"tdata"}, {}},
        {"unverified", {"unverified"}, {"未验证"}},
        {"verified", {"verified"}, {}},
    };
    return kFeatures;
}

// Patterns are tried in order. First a year range, which normalisation has turned into two years
// with a space ("2019 2021" gives "2019-2021"). Then N+ years ("1+ years" gives "1y+"), then N+
// months ("6 + months" gives "6m+"), and last the fresh words.
std::string age_of(const std::string& words, const std::string& zh) {
    static const std::regex kYears(R"(((?:19|20)\d\d) ((?:19|20)\d\d))");
    static const std::regex kYearsPlus(R"((\d+) ?\+ (?:year|years|yr)\b)");
    static const std::regex kMonthsPlus(R"((\d+) ?\+ (?:month|months)\b)");
    std::smatch m;
    if (std::regex_search(words, m, kYears)) {
        return m[1].str() + "-" + m[2].str();
    }
    if (std::regex_search(words, m, kYearsPlus)) {
        return m[1].str() + "y+";
    }
    if (std::regex_search(words, m, kMonthsPlus)) {
        return m[1].str() + "m+";
    }
    if (has_word(words, "fresh") || has_word(words, "new") || has_text(zh, "新号")) {
        return "fresh";
    }
    return "";
}

// Takes the number before per order, pcs, pack or accounts: "100 pcs" gives 100. It gives 0 when
// there is none, and title_attrs then leaves qty out.
std::int64_t qty_of(const std::string& words) {
    static const std::regex kQty(R"((\d+) (?:per order|pcs|pack|accounts)\b)");
    std::smatch m;
    return std::regex_search(words, m, kQty) ? std::stoll(m[1].str()) : 0;
}

}  // namespace

json title_attrs(std::string_view title_en, std::string_view title_zh) {
    const std::string words = normalised_title(title_en);
    const std::string zh(title_zh);
    json attrs = json::object();
    for (const Region& r : regions()) {
        const bool named = std::any_of(r.words.begin(), r.words.end(),
                                       [&](std::string_view w) { return has_word(words, w); }) ||
                           std::any_of(r.zh.begin(), r.zh.end(),
                                       [&](std::string_view z) { return has_text(zh, z); });
        if (named) {
            attrs["region"] = r.code;
            break;
        }
    }
    if (const std::string age = age_of(words, zh); !age.empty()) {
        attrs["age"] = age;
    }
    json found = json::array();
    for (const Feature& f : features()) {
        const bool named = std::any_of(f.words.begin(), f.words.end(),
                                       [&](std::string_view w) { return has_word(words, w); }) ||
                           std::any_of(f.zh.begin(), f.zh.end(),
                                       [&](std::string_view z) { return has_text(zh, z); });
        if (named) {
            found.push_back(f.name);
        }
    }
    if (!found.empty()) {
        attrs["features"] = std::move(found);
    }
    if (const std::int64_t qty = qty_of(words); qty > 0) {
        attrs["qty"] = qty;
    }
    return attrs;
}

json extract_attrs(store::Database& db, const std::string& category, const std::string& subcategory,
                   std::int64_t limit) {
    store::Transaction tx(db);
    store::Statement batch = db.prepare(
        "SELECT v.id, v.label_en, v.label_zh FROM product_variants v"
        " JOIN logical_variants lv ON lv.id = v.logical_variant_id"
        " WHERE lv.category = ?1 AND lv.subcategory = ?2 AND v.attrs IS NULL"
        " ORDER BY v.id LIMIT ?3");
    batch.bind_text(1, category).bind_text(2, subcategory).bind_int(3, limit);
    std::vector<std::pair<std::int64_t, json>> found;
    // Every row is read before any update, and the select is reset before the writes begin.
    while (batch.step()) {
        found.emplace_back(batch.column_int(0),
                           title_attrs(batch.column_text(1), batch.column_text(2)));
    }
    batch.reset();
    // Items where nothing was recognised still get "{}" written. They leave the NULL set and are
    // not picked again, and they count in processed but not in ok.
    store::Statement write = db.prepare("UPDATE product_variants SET attrs = ?2 WHERE id = ?1");
    std::int64_t ok = 0;
    for (const auto& [id, attrs] : found) {
        write.bind_int(1, id).bind_text(2, attrs.dump()).run();
        write.reset();
        ok += attrs.empty() ? 0 : 1;
    }
    // The count runs inside the same transaction after the writes, so remaining already excludes
    // this batch.
    store::Statement left = db.prepare(
        "SELECT COUNT(*) FROM product_variants v"
        " JOIN logical_variants lv ON lv.id = v.logical_variant_id"
        " WHERE lv.category = ?1 AND lv.subcategory = ?2 AND v.attrs IS NULL");
    left.bind_text(1, category).bind_text(2, subcategory).step();
    const std::int64_t remaining = left.column_int(0);
    left.reset();
    tx.commit();
    return {{"ok", ok},
            {"processed", static_cast<std::int64_t>(found.size())},
            {"remaining", remaining}};
}

}  // namespace lumora::shop
