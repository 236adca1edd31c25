/*
 * Adds the console-side demo data: each social product's description split into segment JSON,
 * supplier links for five platform/subcategory pairs, a minimum-order rule for Telegram "Aged" and
 * a segment text override on Instagram "Aged". It takes a bare Database and opens no transaction
 * of its own. It relies on the products, categories and subcategories already being written,
 * because every statement selects or matches existing rows. A pair whose platform or subcategory
 * is missing simply inserts nothing.
 */
#include "shop/demo_catalogue_admin.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace lumora::shop {
namespace {

using nlohmann::json;

// Splits on each "\n\n" and drops empty pieces, so "a\n\n\n\nb" gives ["a", "b"], and empty text
// gives an empty vector. A trailing "\n\n" moves start to text.size(), which still passes the loop
// test. That last piece is empty and find returns npos, so the loop ends.
std::vector<std::string> paragraphs(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find("\n\n", start);
        const std::string_view part = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!part.empty()) {
            out.emplace_back(part);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 2;
    }
    return out;
}

// Each base product's description split at blank lines into segments
// "seg-<product id>-<n>", Chinese and English paired by position.
void write_segments(store::Database& db) {
    store::Statement query = db.prepare(
        "SELECT id, content, COALESCE(content_en, '') FROM products WHERE kind = 'social'"
        " ORDER BY id");
    // Rows are collected first and written only after the SELECT is reset, so products is never
    // updated while the query is still stepping over it.
    std::vector<std::pair<std::int64_t, std::string>> segmented;
    while (query.step()) {
        const std::vector<std::string> zh = paragraphs(query.column_text(1));
        const std::vector<std::string> en = paragraphs(query.column_text(2));
        json segments = json::array();
        // Runs to the longer of the two lists and pads the shorter side with "". Two Chinese and
        // three English paragraphs on product 80 give seg-80-1 to seg-80-3, and the third has
        // "zh": "".
        for (std::size_t i = 0; i < zh.size() || i < en.size(); ++i) {
            segments.push_back(
                {{"id", "seg-" + std::to_string(query.column_int(0)) + "-" + std::to_string(i + 1)},
                 {"zh", i < zh.size() ? zh[i] : ""},
                 {"en", i < en.size() ? en[i] : ""}});
        }
        segmented.emplace_back(query.column_int(0), segments.dump());
    }
    query.reset();
    store::Statement update = db.prepare("UPDATE products SET content_segments = ?1 WHERE id = ?2");
    for (const auto& [id, text] : segmented) {
        update.bind_text(1, text).bind_int(2, id).run();
        update.reset();
    }
}

}  // namespace

void seed_demo_catalogue_admin(store::Database& db) {
    write_segments(db);
    // platform, subcategory, supplier, the supplier's category id
    const std::vector<std::tuple<std::string_view, std::string_view, int, std::string_view>> links{
        {"telegram", "Fresh", 2, "19:1"},      {"telegram", "Aged", 1, "tg-aged"},
        {"instagram", "Fresh", 1, "ig-fresh"}, {"instagram", "Fresh", 2, "22:1"},
        {"twitter", "Aged", 1, "x-aged"},
    };
    // The INSERT ... SELECT yields no row when the platform or subcategory code is absent, so that
    // link is skipped. OR IGNORE skips a row that conflicts with an existing constraint. The
    // statement is prepared once and reset after each run so it can be bound again.
    store::Statement link = db.prepare(
        "INSERT OR IGNORE INTO supplier_links (subcategory_id, supplier_id, external_cat_id)"
        " SELECT s.id, ?3, ?4 FROM subcategories s JOIN categories c ON c.id = s.category_id"
        " WHERE c.code = ?1 AND s.code = ?2");
    for (const auto& [platform, sub, supplier, external] : links) {
        link.bind_text(1, platform).bind_text(2, sub).bind_int(3, supplier).bind_text(4, external);
        link.run();
        link.reset();
    }
    db.execute(
        "INSERT OR IGNORE INTO min_order_rules (category, subcategory, min_qty, step)"
        " VALUES ('telegram', 'Aged', 2, 2)");
    // Keyed by segment id in the same "seg-<id>-<n>" form that write_segments produces, with one
    // zh/en pair per overridden segment.
    const json override_text{
        {"seg-80-1",
         {{"zh", "Instagram 老号**单个起购**，注册时间与粉丝数见各款式说明，下单后自动发货。"},
          {"en",
           "Aged Instagram accounts, **sold one by one**; age and followers are in each "
           "variant's notes. Delivered automatically."}}}};
    db.prepare(
          "UPDATE subcategories SET content_override = ?1 WHERE code = 'Aged'"
          " AND category_id = (SELECT id FROM categories WHERE code = 'instagram')")
        .bind_text(1, override_text.dump())
        .run();
}

}  // namespace lumora::shop
