/*
 * Validates, stores and applies per-segment description overrides for platforms and subcategories.
 * checked_overrides validates an override before any transaction opens and turns it into the
 * stored text: a dumped JSON object, or empty text to clear it. base_segments lists the base
 * product's parsed content_segments. segment_refs reports which platform and subcategory overrides
 * touch each segment id. compose_content walks the base segments and takes each language from the
 * subcategory layer, then the platform layer, then the base. Stored texts are parsed without
 * exceptions, so malformed JSON reads as no segments or no overrides.
 */
#include "shop/catalogue_content.hpp"

#include <array>
#include <utility>
#include <vector>

#include "rpc/input_reader.hpp"
#include "shop/catalogue_codes.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;
using Kind = CatalogueRefused::Kind;

// Bounds that checked_overrides enforces: segment count per override, code points per segment id
// and code points per text.
constexpr std::size_t kMaxOverriddenSegments = 200;
constexpr std::size_t kMaxSegmentIdChars = 100;
constexpr std::size_t kMaxSegmentTextChars = 20'000;
// The only language keys an override entry may carry; any other key is refused.
constexpr std::array<std::string_view, 4> kLanguages{"zh", "en", "ja", "ko"};
constexpr std::array<std::string_view, 3> kUmbrellas{"games", "other-accounts", "other-emails"};

struct Segment {
    std::string id;
    std::string zh;
    std::string en;
};

// Answers an empty string when the key is absent or its value is not a string, so a missing
// language reads the same as a blank one.
std::string text_member(const json& object, std::string_view key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Segments read leniently: entries without a text id are skipped.
std::vector<Segment> parse_segments(std::string_view text) {
    // Parsing without exceptions yields a discarded value on bad JSON, which is not an array, so
    // the function answers no segments rather than throwing.
    const json parsed = json::parse(text, nullptr, false);
    std::vector<Segment> segments;
    if (!parsed.is_array()) {
        return segments;
    }
    for (const json& entry : parsed) {
        if (entry.is_object() && entry.contains("id") && entry["id"].is_string()) {
            segments.push_back({entry["id"].get<std::string>(), text_member(entry, "zh"),
                                text_member(entry, "en")});
        }
    }
    return segments;
}

// Several social products may share the category; enabled ones are preferred, then the lowest id,
// and rows with NULL segments are skipped.
std::optional<std::string> base_segments_text(store::Database& db, std::string_view category) {
    store::Statement query = db.prepare(
        "SELECT content_segments FROM products WHERE kind = 'social' AND category = ?1"
        " AND content_segments IS NOT NULL ORDER BY enabled DESC, id LIMIT 1");
    query.bind_text(1, category);
    if (!query.step()) {
        return std::nullopt;
    }
    return query.column_text(0);
}

// The first non-empty text of `language` among the overrides, most specific
// first.
std::optional<std::string> overridden(const std::array<const json*, 2>& layers,
                                      const std::string& id, std::string_view language) {
    // The layers are searched in the order given, subcategory then platform. An empty text falls
    // through to the next layer, and the caller falls back to the base text.
    for (const json* layer : layers) {
        const auto entry = layer->find(id);
        if (entry != layer->end() && entry->is_object()) {
            std::string text = text_member(*entry, language);
            if (!text.empty()) {
                return text;
            }
        }
    }
    return std::nullopt;
}

// Blank texts are skipped, so no double separator appears. For example, "A", "" and "B" give
// "A\n\nB".
void append(std::string& out, const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (!out.empty()) {
        out += "\n\n";
    }
    out += text;
}

wire::Value ref(std::string_view kind, const std::string& zh, const std::string& en) {
    return wire::Value::object(
        {{"kind", wire::Value(kind)}, {"nameZh", wire::Value(zh)}, {"nameEn", wire::Value(en)}});
}

// Each id is looked up by a linear search, so ids keep the order in which they first appear. Every
// override naming an id appends this entry to that id's list.
void add_refs(std::vector<std::pair<std::string, std::vector<wire::Value>>>& refs,
              std::string_view override_text, const wire::Value& entry) {
    // A stored override that is not a JSON object yields an empty object, so it adds no refs.
    const json overrides = parse_overrides(override_text);
    for (const auto& item : overrides.items()) {
        auto it = refs.begin();
        while (it != refs.end() && it->first != item.key()) {
            ++it;
        }
        if (it == refs.end()) {
            refs.emplace_back(item.key(), std::vector<wire::Value>{});
            it = refs.end() - 1;
        }
        it->second.push_back(entry);
    }
}

}  // namespace

bool is_umbrella_platform(std::string_view code) {
    for (const std::string_view umbrella : kUmbrellas) {
        if (umbrella == code) {
            return true;
        }
    }
    return false;
}

json parse_overrides(std::string_view text) {
    json parsed = json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : json::object();
}

// Validation runs over the whole object and throws on the first bad id or text. Nothing is written
// here.
std::string checked_overrides(const json& overrides) {
    if (!overrides.is_object() || overrides.size() > kMaxOverriddenSegments) {
        refuse_catalogue(Kind::BadRequest,
                         "overrides 必须是“段落 id → 译文”的对象，且不超过 200 段");
    }
    for (const auto& item : overrides.items()) {
        const std::size_t id_chars = rpc::count_code_points(item.key());
        // Ids are measured in code points, not bytes.
        if (id_chars == 0 || id_chars > kMaxSegmentIdChars || !item.value().is_object()) {
            refuse_catalogue(Kind::BadRequest, "段落覆盖的 id 或内容格式不正确：" + item.key());
        }
        for (const auto& text : item.value().items()) {
            bool known = false;
            for (const std::string_view language : kLanguages) {
                known = known || text.key() == language;
            }
            if (!known || !text.value().is_string() ||
                rpc::count_code_points(text.value().get_ref<const std::string&>()) >
                    kMaxSegmentTextChars) {
                refuse_catalogue(
                    Kind::BadRequest,
                    "段落覆盖只接受 zh、en、ja、ko 文本，每段不超过 20000 字：" + item.key());
            }
        }
    }
    // An empty object is stored as empty text, which clears the override.
    return overrides.empty() ? std::string() : overrides.dump();
}

void set_category_content(store::Database& db, std::int64_t id, const json& overrides) {
    const std::string stored = checked_overrides(overrides);
    store::Transaction tx(db);
    const CategoryRow category = require_category(db, id);
    // Only a non-empty override is refused on an umbrella platform, so clearing one is always
    // allowed.
    if (!stored.empty() && is_umbrella_platform(category.code)) {
        refuse_catalogue(Kind::BadRequest, "综合类平台（" + category.code +
                                               "）不支持整平台内容覆盖，请在子分类上设置");
    }
    db.prepare("UPDATE categories SET content_override = ?1 WHERE id = ?2")
        .bind_text(1, stored)
        .bind_int(2, id)
        .run();
    tx.commit();
}

void set_subcategory_content(store::Database& db, std::int64_t id, const json& overrides) {
    const std::string stored = checked_overrides(overrides);
    store::Transaction tx(db);
    require_subcategory(db, id);
    db.prepare("UPDATE subcategories SET content_override = ?1 WHERE id = ?2")
        .bind_text(1, stored)
        .bind_int(2, id)
        .run();
    tx.commit();
}

wire::Value base_segments(store::Database& db, std::string_view category) {
    std::vector<wire::Value> list;
    for (const Segment& s : parse_segments(base_segments_text(db, category).value_or(""))) {
        list.push_back(wire::Value::object(
            {{"id", wire::Value(s.id)}, {"zh", wire::Value(s.zh)}, {"en", wire::Value(s.en)}}));
    }
    return wire::Value::object({{"segments", wire::Value::array(std::move(list))}});
}

wire::Value segment_refs(store::Database& db, std::int64_t product_id) {
    // A product with NULL category reads as empty text. When no categories row matches the code,
    // refs stays empty.
    store::Statement product =
        db.prepare("SELECT COALESCE(category, '') FROM products WHERE id = ?1");
    product.bind_int(1, product_id);
    if (!product.step()) {
        refuse_catalogue(Kind::NotFound, "商品不存在：" + std::to_string(product_id));
    }
    std::vector<std::pair<std::string, std::vector<wire::Value>>> refs;
    store::Statement category = db.prepare(
        "SELECT id, label_zh, label_en, content_override FROM categories WHERE code = ?1");
    // Platform entries are added before any subcategory entries, so each id's list begins with the
    // platform when it overrides that segment.
    category.bind_text(1, product.column_text(0));
    if (category.step()) {
        add_refs(refs, category.column_text(3),
                 ref("category", category.column_text(1), category.column_text(2)));
        store::Statement subs = db.prepare(
            "SELECT label_zh, label_en, content_override FROM subcategories"
            " WHERE category_id = ?1 ORDER BY sort_order, id");
        subs.bind_int(1, category.column_int(0));
        // Subcategories are visited in display order, so their entries follow that order within
        // each id's list.
        while (subs.step()) {
            add_refs(refs, subs.column_text(2),
                     ref("subcategory", subs.column_text(0), subs.column_text(1)));
        }
    }
    std::vector<std::pair<std::string, wire::Value>> members;
    members.reserve(refs.size());
    for (auto& [id, entries] : refs) {
        members.emplace_back(id, wire::Value::array(std::move(entries)));
    }
    return wire::Value::object({{"refs", wire::Value::object(std::move(members))}});
}

std::optional<ComposedContent> compose_content(std::string_view segments_json,
                                               std::string_view category_override,
                                               std::string_view subcategory_override) {
    const json category = parse_overrides(category_override);
    const json subcategory = parse_overrides(subcategory_override);
    const std::vector<Segment> segments = parse_segments(segments_json);
    // Nothing is composed when the base has no segments or both layers are empty objects. A
    // non-empty layer that names no base segment still yields output built from the base texts.
    if (segments.empty() || (category.empty() && subcategory.empty())) {
        return std::nullopt;
    }
    const std::array<const json*, 2> layers{&subcategory, &category};
    ComposedContent out;
    std::string ja;
    std::string ko;
    bool has_ja = false;
    bool has_ko = false;
    for (const Segment& s : segments) {
        // For example, base {s1, zh "X", en ""} with platform {s1: {en "E"}} and subcategory {s1:
        // {ja "J"}} gives zh "X", en "E" and ja "J". ko has no override, so it stays unset.
        const std::string zh = overridden(layers, s.id, "zh").value_or(s.zh);
        std::string en = overridden(layers, s.id, "en").value_or(s.en);
        // With no English anywhere, English repeats the Chinese text.
        if (en.empty()) {
            en = zh;
        }
        const std::optional<std::string> seg_ja = overridden(layers, s.id, "ja");
        const std::optional<std::string> seg_ko = overridden(layers, s.id, "ko");
        has_ja = has_ja || seg_ja.has_value();
        has_ko = has_ko || seg_ko.has_value();
        append(out.zh, zh);
        append(out.en, en);
        // A segment without its own Japanese or Korean reads in English, as
        // the storefront does for a whole missing text.
        append(ja, seg_ja.value_or(en));
        append(ko, seg_ko.value_or(en));
    }
    // Japanese and Korean are published only when at least one segment overrides them. Otherwise
    // their English-filled buffers are dropped.
    if (has_ja) {
        out.ja = std::move(ja);
    }
    if (has_ko) {
        out.ko = std::move(ko);
    }
    return out;
}

}  // namespace lumora::shop
