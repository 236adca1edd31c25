/*
 * Reads and writes the console's standard shop products. read_input turns an editor payload into a
 * ShopProductInput: it trims text, converts prices from yuan to fen and checks the keyword and
 * segment JSON. save_shop_product then checks the image and the title's uniqueness and either
 * updates or inserts within one transaction. bind_fields fills parameters 1–10, which both
 * statements share. admin_shop_products lists the rows with stock counted from stock_items, and
 * reorder_shop_products rewrites sort_order from a list of ids. Input errors are thrown as
 * BAD_REQUEST through refuse.
 */
#include "shop/admin_products.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rpc/error.hpp"
#include "shop/catalogue.hpp"
#include "shop/catalogue_rows.hpp"
#include "shop/support_sessions.hpp"
#include "shop/uploads.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

constexpr std::size_t kMaxImageChars = 2048;
constexpr std::size_t kMaxContentChars = 50'000;
constexpr std::size_t kMaxJsonChars = 200'000;
constexpr std::size_t kMaxKeywords = 50;
constexpr std::size_t kMaxKeywordChars = 100;
constexpr std::size_t kMaxSegments = 200;
constexpr std::size_t kMaxPayTypeChars = 32;
constexpr std::size_t kMaxReorderIds = 5000;
// Reorder ids arrive as doubles, so this bound keeps each id exactly representable before the cast
// to int64.
constexpr std::int64_t kMaxProductId = std::int64_t{1} << 53;
constexpr double kMaxYuan = 1'000'000;
constexpr std::string_view kDefaultPayType = "自动发货";

[[noreturn]] void refuse(const std::string& message) { throw rpc::Error("BAD_REQUEST", message); }

std::string trimmed_text(const rpc::InputReader& in, std::string_view field, std::size_t max) {
    // An absent field becomes the empty string, and the result is trimmed on both ends.
    return std::string(util::trimmed(in.optional_string(field, max).value_or("")));
}

// Yuan with at most two decimals, above 0, as fen.
std::int64_t yuan_fen(const rpc::InputReader& in, std::string_view field, std::string_view name) {
    // A missing or non-number price becomes 0, which the range test refuses.
    const wire::Value* value = in.member(field);
    const double yuan = value != nullptr && value->is(wire::Kind::Number) ? value->as_number() : 0;
    const double fen = yuan * 100;
    // The negated range test also refuses NaN. For example, 12.34 gives fen ≈ 1234.0000000001,
    // within the tolerance, and rounds to 1234. 12.345 gives 1234.5, which is 0.5 off and is
    // refused.
    if (!(yuan > 0 && yuan <= kMaxYuan) || std::fabs(fen - std::round(fen)) > 1e-6) {
        refuse(std::string(name) + "必须大于 0，且最多两位小数");
    }
    return std::llround(fen);
}

void check_keywords(const std::string& text) {
    // Parsing with exceptions off turns malformed JSON into a discarded value, which is not an
    // array, so it ends in refuse rather than a parse exception.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    bool ok = parsed.is_array() && parsed.size() <= kMaxKeywords;
    // Once the check has failed, an empty array is iterated instead, so elements of a non-array
    // are never touched. Lengths are counted in code points, not bytes.
    for (const auto& word : ok ? parsed : nlohmann::json::array()) {
        ok = ok && word.is_string() &&
             rpc::count_code_points(word.get_ref<const std::string&>()) <= kMaxKeywordChars;
    }
    if (!ok) {
        refuse("关键词必须是字符串组成的 JSON 数组");
    }
}

void check_segments(const std::string& text) {
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    bool ok = parsed.is_array() && parsed.size() <= kMaxSegments;
    for (const auto& segment : ok ? parsed : nlohmann::json::array()) {
        // contains is checked before each operator[] lookup. id must be a non-empty string, while
        // zh and en only need to be strings and may be empty.
        ok = ok && segment.is_object() && segment.contains("id") && segment["id"].is_string() &&
             !segment["id"].get_ref<const std::string&>().empty() && segment.contains("zh") &&
             segment["zh"].is_string() && segment.contains("en") && segment["en"].is_string();
    }
    if (!ok) {
        refuse("描述段落必须是 {id, zh, en} 组成的 JSON 数组");
    }
}

// Prices are held in fen. The optional members are bound as NULL when absent, so a blank English
// title or content is stored as NULL rather than "".
struct ShopProductInput {
    std::optional<std::int64_t> id;
    std::string title;
    std::optional<std::string> title_en;
    std::int64_t price_fen = 0;
    std::int64_t origin_price_fen = 0;
    std::string image;
    std::string pay_type;
    std::string content;
    std::optional<std::string> content_en;
    std::optional<std::string> content_segments;
    std::string keywords;
};

// Turns an empty result into nullopt, so a blank optional field is written as NULL.
std::optional<std::string> blank_as_null(std::string text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

ShopProductInput read_input(const rpc::InputReader& in) {
    in.require_object();
    ShopProductInput p;
    p.id = in.optional_int("id", 1, kMaxProductId);
    // The raw read allows 64 characters of slack so that padded input is not refused before
    // trimming. The real limit is then checked in code points on the trimmed title.
    p.title = trimmed_text(in, "title", kMaxProductTitleChars + 64);
    if (p.title.empty() || rpc::count_code_points(p.title) > kMaxProductTitleChars) {
        refuse("商品标题不能为空，且不超过 200 个字符");
    }
    p.title_en = blank_as_null(trimmed_text(in, "title_en", kMaxProductTitleChars));
    p.price_fen = yuan_fen(in, "price", "售价");
    p.origin_price_fen = yuan_fen(in, "origin_price", "原价");
    // The stock of a shop product is its credential lines (or its supplier
    // items'); a count typed into the editor is not kept.
    in.optional_int("num", 0, kMaxProductId);
    p.image = trimmed_text(in, "image", kMaxImageChars);
    if (p.image.empty()) {
        refuse("商品图片不能为空");
    }
    // A blank payment type falls back to kDefaultPayType.
    p.pay_type = trimmed_text(in, "pay_type", kMaxPayTypeChars);
    if (p.pay_type.empty()) {
        p.pay_type = kDefaultPayType;
    }
    // Content is kept untrimmed and may be empty, unlike the title and the image.
    p.content = in.optional_string("content", kMaxContentChars).value_or("");
    p.content_en = blank_as_null(in.optional_string("content_en", kMaxContentChars).value_or(""));
    p.content_segments =
        blank_as_null(in.optional_string("content_segments", kMaxJsonChars).value_or(""));
    if (p.content_segments) {
        check_segments(*p.content_segments);
    }
    // A blank value becomes "[]", so the stored keywords are always a JSON array that has passed
    // check_keywords.
    p.keywords = trimmed_text(in, "keywords", kMaxJsonChars);
    if (p.keywords.empty()) {
        p.keywords = "[]";
    }
    check_keywords(p.keywords);
    // Delivery keys are added as stock lines, never through the editor.
    in.optional_string("kami", kMaxJsonChars);
    return p;
}

void bind_fields(store::Statement& statement, const ShopProductInput& p) {
    statement.bind_text(1, p.title);
    // The numbering must match both the UPDATE and the INSERT; parameter 11 (the id or the
    // creation time) is bound by the caller.
    p.title_en ? statement.bind_text(2, *p.title_en) : statement.bind_null(2);
    statement.bind_int(3, p.price_fen).bind_int(4, p.origin_price_fen).bind_text(5, p.image);
    statement.bind_text(6, p.pay_type).bind_text(7, p.content);
    p.content_en ? statement.bind_text(8, *p.content_en) : statement.bind_null(8);
    p.content_segments ? statement.bind_text(9, *p.content_segments) : statement.bind_null(9);
    statement.bind_text(10, p.keywords);
}

}  // namespace

bool is_product_image(store::Database& db, std::string_view image) {
    // An uploaded picture counts only when the rest of the path is a valid upload name that has an
    // owner on record.
    if (image.starts_with(kSupportFilesPath)) {
        const std::string_view name = image.substr(kSupportFilesPath.size());
        return is_upload_name(name) && upload_owner(db, name).has_value();
    }
    if (!image.starts_with("https://") && !image.starts_with("http://")) {
        return false;
    }
    const std::size_t host = image.find("//") + 2;
    return image.size() > host && std::none_of(image.begin(), image.end(), [](char c) {
               return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
           });
}

wire::Value admin_shop_products(store::Database& db) {
    // num is the count of available stock_items for the product, not a stored column.
    store::Statement query = db.prepare(
        "SELECT p.id, p.title, p.title_en, p.price_fen, p.origin_price_fen,"
        "  (SELECT COUNT(*) FROM stock_items s WHERE s.product_id = p.id"
        "   AND s.state = 'available'),"
        "  COALESCE(p.image, ''), p.pay_type, p.category, p.subcategory,"
        "  p.supplier_category, p.content, p.content_en, p.content_segments, p.keywords"
        " FROM products p WHERE p.kind = 'standard' ORDER BY p.sort_order, p.id");
    std::vector<wire::Value> items;
    while (query.step()) {
        items.push_back(wire::Value::object({
            {"id", wire::Value(query.column_int(0))},
            {"title", wire::Value(query.column_text(1))},
            {"title_en", rows::text_or_null(query, 2)},
            {"price", wire::Value(from_cents(query.column_int(3)))},
            {"origin_price", wire::Value(from_cents(query.column_int(4)))},
            {"num", wire::Value(query.column_int(5))},
            {"image", wire::Value(query.column_text(6))},
            {"pay_type", wire::Value(query.column_text(7))},
            {"category", rows::text_or_null(query, 8)},
            {"subcategory", rows::text_or_null(query, 9)},
            {"supplier_category", rows::text_or_null(query, 10)},
            {"content", wire::Value(query.column_text(11))},
            {"content_en", rows::text_or_null(query, 12)},
            {"content_segments", rows::text_or_null(query, 13)},
            {"keywords", wire::Value(query.column_text(14))},
        }));
    }
    return wire::Value::object({{"items", wire::Value::array(std::move(items))},
                                {"rate", wire::Value(exchange_rate(db))}});
}

wire::Value save_shop_product(store::Database& db, const rpc::InputReader& in, std::int64_t now) {
    const ShopProductInput p = read_input(in);
    // The transaction opens before the image and title checks, so those reads and the write share
    // it. A thrown refusal returns before commit.
    store::Transaction tx(db);
    if (!is_product_image(db, p.image)) {
        refuse("商品图片必须是上传的图片或 http(s) 地址");
    }
    store::Statement same = db.prepare("SELECT 1 FROM products WHERE title = ?1 AND id != ?2");
    // A new product binds 0, so any row with the same title conflicts. An edit excludes its own
    // row, so re-saving an unchanged title passes.
    same.bind_text(1, p.title).bind_int(2, p.id.value_or(0));
    if (same.step()) {
        throw rpc::Error("CONFLICT", std::string(kDuplicateTitle));
    }
    std::int64_t id = 0;
    if (p.id) {
        store::Statement update = db.prepare(
            "UPDATE products SET title = ?1, title_en = ?2, price_fen = ?3,"
            " origin_price_fen = ?4, image = ?5, pay_type = ?6, content = ?7, content_en = ?8,"
            " content_segments = ?9, keywords = ?10 WHERE id = ?11 AND kind = 'standard'");
        bind_fields(update, p);
        update.bind_int(11, *p.id).run();
        // No change means the id is absent or belongs to a non-standard row; both cases are
        // reported as not found.
        if (db.changes() == 0) {
            throw rpc::Error("NOT_FOUND", "商品不存在");
        }
        id = *p.id;
    } else {
        store::Statement insert = db.prepare(
            "INSERT INTO products (title, title_en, price_fen, origin_price_fen, image, pay_type,"
            " content, content_en, content_segments, keywords, sort_order, created_at)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10,"
            " (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM products), ?11)");
        bind_fields(insert, p);
        insert.bind_int(11, now).run();
        id = db.last_insert_rowid();
    }
    tx.commit();
    return wire::Value::object({{"id", wire::Value(id)}});
}

wire::Value reorder_shop_products(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    const wire::Value* ids = in.member("ids");
    if (ids == nullptr || !ids->is(wire::Kind::Array) || ids->items().empty() ||
        ids->items().size() > kMaxReorderIds) {
        refuse("ids 必须是商品编号组成的非空数组");
    }
    std::vector<std::int64_t> order;
    std::set<std::int64_t> seen;
    for (const wire::Value& item : ids->items()) {
        // A non-number becomes 0 and fails the range test. 3.5 fails the trunc test, and a
        // repeated id fails the set insert.
        const double n = item.is(wire::Kind::Number) ? item.as_number() : 0;
        if (!(n >= 1 && n <= static_cast<double>(kMaxProductId)) || std::trunc(n) != n ||
            !seen.insert(static_cast<std::int64_t>(n)).second) {
            refuse("ids 必须是不重复的商品编号");
        }
        order.push_back(static_cast<std::int64_t>(n));
    }
    // Every id is validated before the transaction opens. An unknown id throws inside the loop,
    // before commit, so the earlier updates in that call are not committed.
    store::Transaction tx(db);
    store::Statement update =
        db.prepare("UPDATE products SET sort_order = ?1 WHERE id = ?2 AND kind = 'standard'");
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Positions are 1-based in list order: ids [7, 3] give 7 the value 1 and 3 the value 2.
        // Products not listed keep their old sort_order.
        update.bind_int(1, static_cast<std::int64_t>(i) + 1).bind_int(2, order[i]).run();
        if (db.changes() == 0) {
            throw rpc::Error("NOT_FOUND", "商品 " + std::to_string(order[i]) + " 不存在");
        }
        // The reset lets the same prepared statement be bound and run again for the next id.
        update.reset();
    }
    tx.commit();
    return wire::Value::object({{"ok", wire::Value(true)}});
}

}  // namespace lumora::shop
