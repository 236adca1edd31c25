/*
 * Answers the plan and extraction requests of the key-delivery override tool. Both start from
 * platformed, which reads the product's platform (supplier_category, else category). It also picks
 * the first description segment with a string id whose text contains a format word. kami_plan
 * lists the platform's subcategories with their stored overrides. kami_extract writes a zh and en
 * markdown list from the enabled variants of social products in the same platform and subcategory,
 * or returns a skip answer with a reason. Failures are returned as status and body rather than
 * thrown.
 */
#include "shop/product_kami.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "util/text.hpp"

namespace lumora::shop {
namespace {

// The limit is in bytes, not characters; segment_label moves the cut back to a UTF-8 character
// boundary.
constexpr std::size_t kMaxLabelBytes = 60;
// Bound as the SQL LIMIT of the extraction query.
constexpr std::size_t kMaxListedItems = 8;
// These are matched as plain substrings of the lowered segment text, so the Latin words must be
// written in lower case.
constexpr std::array<std::string_view, 6> kFormatWords{"卡密",     "格式",   "交付",
                                                       "发货内容", "format", "delivery"};

struct Platformed {
    std::string category;
    std::optional<nlohmann::json> format_segment;
};

KamiAnswer error(int status, std::string_view message) { return {status, {{"error", message}}}; }

// Only ASCII A–Z are changed; UTF-8 bytes of Chinese text are all ≥ 0x80 and pass through
// unchanged.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return text;
}

// A missing zh or en counts as empty. The caller checks is_object first, which value() needs.
bool describes_keys(const nlohmann::json& segment) {
    const std::string text = lowered(segment.value("zh", "") + "\n" + segment.value("en", ""));
    return std::any_of(kFormatWords.begin(), kFormatWords.end(),
                       [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

// The first line of the segment without markdown marks, cut at a character
// boundary.
std::string segment_label(const nlohmann::json& segment) {
    const std::string zh = segment.value("zh", "");
    std::string_view line = util::trimmed(std::string_view(zh).substr(0, zh.find('\n')));
    // Only leading marks are stripped: "## **Title" becomes "Title".
    while (!line.empty() && (line.front() == '#' || line.front() == '*' || line.front() == ' ')) {
        line.remove_prefix(1);
    }
    std::size_t cut = std::min(line.size(), kMaxLabelBytes);
    // 0x80 under mask 0xC0 marks a UTF-8 continuation byte. For 'A' followed by three-byte
    // characters, byte 60 is the third byte of the 20th character; the loop steps back to 58, its
    // lead byte, keeping 'A' and 19 characters.
    while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(util::trimmed(line.substr(0, cut)));
}

// The product's platform and key-format segment; nothing for an unknown
// product or one without a platform.
std::optional<Platformed> platformed(store::Database& db, std::int64_t product_id) {
    // An empty supplier_category is not NULL, so COALESCE still picks it, and the product then
    // counts as having no platform.
    store::Statement query = db.prepare(
        "SELECT COALESCE(supplier_category, category, ''), content_segments FROM products"
        " WHERE id = ?1 AND kind = 'standard'");
    query.bind_int(1, product_id);
    if (!query.step() || query.column_text(0).empty()) {
        return std::nullopt;
    }
    Platformed found{query.column_text(0), std::nullopt};
    // Parsed without exceptions: bad JSON or a non-array is walked as an empty array, so
    // format_segment stays empty.
    const nlohmann::json segments = nlohmann::json::parse(
        query.column_is_null(1) ? "[]" : query.column_text(1), nullptr, false);
    for (const auto& segment : segments.is_array() ? segments : nlohmann::json::array()) {
        if (segment.is_object() && segment.contains("id") && segment["id"].is_string() &&
            describes_keys(segment)) {
            found.format_segment = segment;
            break;
        }
    }
    return found;
}

std::string attr_format(const std::string& attrs) {
    const nlohmann::json parsed = nlohmann::json::parse(attrs, nullptr, false);
    if (parsed.is_object() && parsed.contains("format") && parsed["format"].is_string()) {
        return parsed["format"].get<std::string>();
    }
    return "";
}

}  // namespace

KamiAnswer kami_plan(store::Database& db, std::int64_t product_id) {
    const std::optional<Platformed> product = platformed(db, product_id);
    if (!product) {
        return error(404, "商品不存在或未关联平台");
    }
    store::Statement subs = db.prepare(
        "SELECT s.id, s.code, s.label_zh, s.label_en, s.content_override FROM subcategories s"
        " JOIN categories c ON c.id = s.category_id WHERE c.code = ?1"
        " ORDER BY s.sort_order, s.id");
    subs.bind_text(1, product->category);
    nlohmann::json list = nlohmann::json::array();
    while (subs.step()) {
        // An empty stored override is sent as null in existingOverrideRaw.
        const std::string raw = subs.column_text(4);
        list.push_back(nlohmann::json{
            {"subId", subs.column_int(0)},
            {"code", subs.column_text(1)},
            {"labelZh", subs.column_text(2)},
            {"labelEn", subs.column_text(3)},
            {"existingOverrideRaw", raw.empty() ? nlohmann::json() : nlohmann::json(raw)}});
    }
    const auto& segment = product->format_segment;
    return {
        200,
        {{"formatSegId", segment ? (*segment)["id"] : nlohmann::json()},
         {"formatSegLabel", segment ? nlohmann::json(segment_label(*segment)) : nlohmann::json()},
         {"subcategories", std::move(list)}}};
}

// The subcategory's 404 comes before the format-segment check. A skip is still status 200, with
// skip true and empty texts.
KamiAnswer kami_extract(store::Database& db, std::int64_t product_id, std::string_view code) {
    const std::optional<Platformed> product = platformed(db, product_id);
    if (!product) {
        return error(404, "商品不存在或未关联平台");
    }
    store::Statement sub = db.prepare(
        "SELECT s.label_zh, s.label_en FROM subcategories s JOIN categories c"
        " ON c.id = s.category_id WHERE c.code = ?1 AND s.code = ?2");
    sub.bind_text(1, product->category).bind_text(2, code);
    if (!sub.step()) {
        return error(404, "子分类不存在");
    }
    const auto skip = [](std::string_view reason) {
        return KamiAnswer{200, {{"skip", true}, {"reason", reason}, {"zh", ""}, {"en", ""}}};
    };
    if (!product->format_segment) {
        return skip("商品描述中没有说明交付格式的段落");
    }
    // DISTINCT over labels and attrs lists the same variant only once even when several types
    // carry it. Only enabled variants of social products on this platform and subcategory count.
    store::Statement items = db.prepare(
        "SELECT DISTINCT v.label_zh, v.label_en, COALESCE(v.attrs, '') FROM product_variants v"
        " JOIN product_types t ON t.id = v.type_id JOIN products p ON p.id = t.product_id"
        " WHERE p.kind = 'social' AND p.category = ?1 AND t.subcategory = ?2 AND v.enabled"
        " ORDER BY v.sort_order, v.id LIMIT ?3");
    items.bind_text(1, product->category)
        .bind_text(2, code)
        .bind_int(3, static_cast<std::int64_t>(kMaxListedItems));
    // The sub statement is still on its row, so its labels head both texts.
    std::string zh = "**" + sub.column_text(0) + "** 交付内容（按所购款式）：\n";
    std::string en = "**" + sub.column_text(1) + "** delivery (by the variant bought):\n";
    bool any = false;
    while (items.step()) {
        any = true;
        // The attribute format is appended after a dash in both languages. For example, attrs
        // {"format":"email:pass"} gives "- label — email:pass"; anything else adds nothing.
        const std::string format = attr_format(items.column_text(2));
        const std::string suffix = format.empty() ? "" : " — " + format;
        zh += "\n- " + items.column_text(0) + suffix;
        en += "\n- " + items.column_text(1) + suffix;
    }
    if (!any) {
        return skip("该子分类下没有货源条目");
    }
    return {200, {{"skip", false}, {"reason", ""}, {"zh", zh}, {"en", en}}};
}

}  // namespace lumora::shop
