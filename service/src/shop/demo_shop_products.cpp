/*
 * Writes two hand-made shop products and their supplier bindings inside the caller's transaction.
 * seed_demo_shop_products stores one small PNG upload first. It then inserts each product through
 * insert_product, whose image path names that upload, and binds the product to supplier 1 by
 * subcategory. One binding is narrowed to the logical variant of a stored variant row. Product
 * text, keywords and description segments come from constant DemoProduct values.
 */
#include "shop/demo_shop_products.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "shop/support_sessions.hpp"

namespace lumora::shop {
namespace {

using namespace std::string_view_literals;

// A 1×1 PNG, so that the demo products show an uploaded picture.
constexpr std::string_view kPicture =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
    "\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\xda\x63"
    "\x78\x68\x90\x03\x00\x03\x73\x01\x7e\x74\x57\xd4\x85\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
    "\x42\x60\x82"sv;
// The same name is stored as the upload's name and, under kSupportFilesPath, as each product's
// image.
constexpr std::string_view kPictureName = "demoshopproduct00000000000000000.png";

// markup and origin are written to markup_ratio and origin_ratio, and keywords and segments are
// JSON text. content and content_en are each language's segment texts joined by a blank line.
struct DemoProduct {
    std::string_view title;
    std::string_view title_en;
    std::string_view platform;
    double markup;
    double origin;
    std::string_view keywords;
    std::string_view segments;
    std::string_view content;
    std::string_view content_en;
};

constexpr DemoProduct kInstagram{
    "Instagram 账号（货源直供，按款式定价）",
    "Instagram accounts (supplier stock, priced by variant)",
    "instagram",
    1.8,
    2.5,
    R"(["Instagram", "新号", "老号", "fresh account", "aged account"])",
    R"([{"id":"demo-ig-1","zh":"Instagram 账号由合作货源直供，按款式选择。","en":"Instagram accounts straight from our suppliers; choose a variant."},)"
    R"({"id":"demo-ig-2","zh":"**交付格式**：账号----密码----邮箱----邮箱密码","en":"**Delivery format**: account----password----email----email password"}])",
    "Instagram 账号由合作货源直供，按款式选择。\n\n**交付格式**：账号----密码----邮箱----邮箱密码",
    "Instagram accounts straight from our suppliers; choose a variant.\n\n**Delivery format**: "
    "account----password----email----email password"};

constexpr DemoProduct kTelegram{
    "Telegram 新号（货源直供）",
    "Telegram fresh accounts (supplier stock)",
    "telegram",
    1.5,
    2,
    R"(["电报", "Telegram", "新号", "session"])",
    R"([{"id":"demo-tg-1","zh":"**卡密格式**：手机号----session 文件链接","en":"**Key format**: phone----session file link"}])",
    "**卡密格式**：手机号----session 文件链接",
    "**Key format**: phone----session file link"};

std::int64_t insert_product(store::Database& db, const DemoProduct& p, std::int64_t now) {
    // The platform fills category, icon and supplier_category. Price and origin price are fixed at
    // 990 and 1990 fen, the supplier is 1, and sort_order is one past the current maximum, so 1 on
    // an empty table.
    db.prepare(
          "INSERT INTO products (title, title_en, category, icon, image, price_fen, "
          "origin_price_fen,"
          " content, content_en, content_segments, keywords, supplier_category, supplier_id,"
          " markup_ratio, origin_ratio, sort_order, created_at)"
          " VALUES (?1, ?2, ?3, ?3, ?4, 990, 1990, ?5, ?6, ?7, ?8, ?3, 1, ?9, ?10,"
          " (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM products), ?11)")
        .bind_text(1, p.title)
        .bind_text(2, p.title_en)
        .bind_text(3, p.platform)
        .bind_text(4, std::string(kSupportFilesPath) + std::string(kPictureName))
        .bind_text(5, p.content)
        .bind_text(6, p.content_en)
        .bind_text(7, p.segments)
        .bind_text(8, p.keywords)
        .bind_double(9, p.markup)
        .bind_double(10, p.origin)
        .bind_int(11, now)
        .run();
    // Answers the new row id, which the bindings need.
    return db.last_insert_rowid();
}

// Returns nullopt when no variant row has this id or when its logical variant is null.
std::optional<std::int64_t> variant_of_item(store::Database& db, std::int64_t item_id) {
    store::Statement query =
        db.prepare("SELECT logical_variant_id FROM product_variants WHERE id = ?1");
    query.bind_int(1, item_id);
    if (!query.step() || query.column_is_null(0)) {
        return std::nullopt;
    }
    return query.column_int(0);
}

void bind(store::Database& db, std::int64_t product_id, std::int64_t supplier_id,
          std::string_view category, std::string_view subcategory,
          std::optional<std::int64_t> variant, std::int64_t now) {
    store::Statement insert = db.prepare(
        "INSERT INTO product_bindings (product_id, supplier_id, category, subcategory,"
        " logical_variant_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind_int(1, product_id).bind_int(2, supplier_id);
    insert.bind_text(3, category).bind_text(4, subcategory);
    // A null variant binds the product to the whole subcategory.
    variant ? insert.bind_int(5, *variant) : insert.bind_null(5);
    insert.bind_int(6, now).run();
}

}  // namespace

void seed_demo_shop_products(store::Database& db, std::int64_t now) {
    // The upload row holds the picture's bytes and size under the name the products refer to.
    db.prepare(
          "INSERT INTO uploads (name, mime, bytes, size, owner, created_at)"
          " VALUES (?1, 'image/png', ?2, ?3, 'demo', ?4)")
        .bind_text(1, kPictureName)
        .bind_blob(2, kPicture)
        .bind_int(3, static_cast<std::int64_t>(kPicture.size()))
        .bind_int(4, now)
        .run();
    const std::int64_t instagram = insert_product(db, kInstagram, now);
    // The Fresh binding covers the whole subcategory. If variant_of_item finds nothing for the
    // Aged binding, that one is also written with a null variant.
    bind(db, instagram, 1, "instagram", "Fresh", std::nullopt, now);
    // Of the aged accounts only the 2019–2021 ones with posts.
    bind(db, instagram, 1, "instagram", "Aged", variant_of_item(db, 8011), now);
    // Each product id comes from last_insert_rowid, so each product's bindings must follow its own
    // insert.
    const std::int64_t telegram = insert_product(db, kTelegram, now);
    bind(db, telegram, 1, "telegram", "Fresh", std::nullopt, now);
}

}  // namespace lumora::shop
