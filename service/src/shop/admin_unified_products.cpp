/*
 * Serves the console's combined product list and two updates that set suppliers and pricing
 * overrides. The list merges own standard products and partner products into one row shape, so
 * filters, ordering and offset paging apply across both kinds. read_filter, cursor_offset, ratio
 * and chosen_supplier check request fields and throw rpc::Error on bad input. The updates run in a
 * transaction that commits only after a row has changed.
 */
#include "shop/admin_unified_products.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rpc/error.hpp"
#include "shop/catalogue.hpp"
#include "shop/catalogue_rows.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

constexpr std::size_t kMaxFilterChars = 100;
constexpr std::size_t kMaxKeyChars = 32;
constexpr std::size_t kMaxIntroChars = 32;
// Offsets above this are refused, whether the cursor arrives as a number or as decimal text.
constexpr std::int64_t kMaxOffset = 1'000'000'000;
// Accepted supplier ids run from 1 to 2^31.
constexpr std::int64_t kMaxSupplierId = std::int64_t{1} << 31;
// Upper limit for markupRatio and originRatio; each call of ratio sets its own lower limit.
constexpr double kMaxRatio = 100;
// "none" asks for products without a supplier; real ids start at 1.
constexpr std::int64_t kNoSupplier = 0;

// Both kinds in one shape, so that filters, order and paging apply to the
// whole list. ?1 source, ?2 category, ?3 supplier (0: none), ?4 search.
constexpr std::string_view kListed =
    "WITH listed AS ("
    " SELECT 0 AS part, p.id, p.title, p.title_en, COALESCE(p.category, p.supplier_category, '')"
    "  AS category, p.subcategory, p.supplier_category, p.supplier_id, NULL AS price,"
    "  NULL AS stock, (SELECT COUNT(*) FROM product_bindings b WHERE b.product_id = p.id)"
    "  AS bindings, p.markup_ratio, p.origin_ratio, p.intro_override, p.sort_order AS rank"
    " FROM products p WHERE p.kind = 'standard' AND ?1 IN ('all', 'domestic')"
    " UNION ALL"
    " SELECT 1, a.id, a.title, a.title_en, COALESCE(a.category, ''), a.subcategory, NULL,"
    "  a.supplier_id, a.min_price_cents, a.total_stock, 0, NULL, NULL, NULL, a.sort_order"
    " FROM partner_products a WHERE ?1 IN ('all', 'accs'))"
    " SELECT part, id, title, title_en, category, subcategory, supplier_category, supplier_id,"
    "  price, stock, bindings, markup_ratio, origin_ratio, intro_override FROM listed"
    " WHERE (?2 IS NULL OR category = ?2 OR supplier_category = ?2)"
    " AND (?3 IS NULL OR (?3 = 0 AND supplier_id IS NULL) OR supplier_id = ?3)"
    " AND (?4 IS NULL OR instr(lower(title), lower(?4)) > 0"
    "  OR instr(lower(COALESCE(title_en, '')), lower(?4)) > 0)";

// An empty optional is bound as null, and kListed's matching condition then passes every row.
struct ListFilter {
    std::string source = "all";
    std::optional<std::string> category;
    std::optional<std::int64_t> supplier;
    std::optional<std::string> search;
};

// Trims the text and treats blank input as absent, so whitespace alone never becomes a filter.
std::optional<std::string> filter_text(const rpc::InputReader& in, std::string_view field) {
    std::string text(util::trimmed(in.optional_string(field, kMaxFilterChars).value_or("")));
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

ListFilter read_filter(const rpc::InputReader& in) {
    ListFilter filter;
    filter.source = filter_text(in, "source").value_or("all");
    // kListed tests ?1 in each branch of the union, so the source decides which branch yields
    // rows.
    if (filter.source != "all" && filter.source != "domestic" && filter.source != "accs") {
        throw rpc::Error("BAD_REQUEST", "source 必须是 all、domestic 或 accs");
    }
    filter.category = filter_text(in, "category");
    const wire::Value* supplier = in.member("supplierId");
    // The string "none" becomes kNoSupplier, which the SQL matches as supplier_id IS NULL; any
    // other value must be an integer from 1 to kMaxSupplierId.
    if (supplier != nullptr && supplier->is(wire::Kind::String) && supplier->as_text() == "none") {
        filter.supplier = kNoSupplier;
    } else {
        filter.supplier = in.optional_int("supplierId", 1, kMaxSupplierId);
    }
    filter.search = filter_text(in, "search");
    return filter;
}

void bind_filter(store::Statement& statement, const ListFilter& filter) {
    statement.bind_text(1, filter.source);
    filter.category ? statement.bind_text(2, *filter.category) : statement.bind_null(2);
    filter.supplier ? statement.bind_int(3, *filter.supplier) : statement.bind_null(3);
    filter.search ? statement.bind_text(4, *filter.search) : statement.bind_null(4);
}

// Takes the cursor as decimal text or as a number, both limited to kMaxOffset; text that does not
// parse is refused, and no cursor means offset 0.
std::int64_t cursor_offset(const rpc::InputReader& in) {
    const wire::Value* cursor = in.member("cursor");
    if (cursor != nullptr && cursor->is(wire::Kind::String)) {
        const std::optional<std::int64_t> offset = util::decimal<std::int64_t>(cursor->as_text());
        if (!offset || *offset > kMaxOffset) {
            throw rpc::Error("BAD_REQUEST", "cursor 不是有效的分页游标");
        }
        return *offset;
    }
    return in.optional_int("cursor", 0, kMaxOffset).value_or(0);
}

wire::Value supplier_value(const store::Statement& row, int column) {
    return row.column_is_null(column) ? wire::Value(nullptr) : wire::Value(row.column_int(column));
}

// Columns follow kListed's final SELECT: 0 part, 1 id, 2 title, and so on. Ids get a "d-" or "a-"
// prefix, so equal numbers from the two tables stay distinct. Own products gain binding count,
// ratios and intro, and partner products gain price and stock.
wire::Value row_value(const store::Statement& row) {
    const bool own = row.column_int(0) == 0;
    wire::Value item = wire::Value::object({
        {"id", wire::Value((own ? "d-" : "a-") + std::to_string(row.column_int(1)))},
        {"source", wire::Value(own ? "domestic" : "accs")},
        {"title", wire::Value(row.column_text(2))},
        {"titleEn", rows::text_or_null(row, 3)},
        {"category", wire::Value(row.column_text(4))},
        {"subcategory", rows::text_or_null(row, 5)},
        {"supplierId", supplier_value(row, 7)},
    });
    if (own) {
        item.set_member("supplierCategory", rows::text_or_null(row, 6));
        item.set_member("bindingCount", wire::Value(row.column_int(10)));
        item.set_member("markupRatio", wire::Value(row.column_double(11)));
        item.set_member("originRatio", wire::Value(row.column_double(12)));
        item.set_member("introOverride", rows::text_or_null(row, 13));
    } else {
        // min_price_cents holds cents, so from_cents turns it into the outgoing price.
        item.set_member("price", wire::Value(from_cents(row.column_int(8))));
        item.set_member("stock", wire::Value(row.column_int(9)));
    }
    return item;
}

// The supplier named by supplierId (null or absent: none); refused when
// there is no such supplier.
std::optional<std::int64_t> chosen_supplier(store::Database& db, const rpc::InputReader& in) {
    // Null or absent skips the lookup and clears the supplier; an id in range must also exist as a
    // supplier row.
    const std::optional<std::int64_t> id = in.optional_int("supplierId", 1, kMaxSupplierId);
    if (id) {
        store::Statement query = db.prepare("SELECT 1 FROM suppliers WHERE id = ?1");
        query.bind_int(1, *id);
        if (!query.step()) {
            throw rpc::Error("BAD_REQUEST", "供应商不存在");
        }
    }
    return id;
}

// An absent field returns nothing, so the update keeps the stored value through COALESCE. A
// present non-number counts as 0 and is refused, and NaN fails both comparisons. Zero is refused
// even when min is 0, so markupRatio must lie in (0, 100] and originRatio in [1, 100]: 0.5 passes
// as a markup, 0 and 150 do not.
std::optional<double> ratio(const rpc::InputReader& in, std::string_view field, double min) {
    const wire::Value* value = in.member(field);
    if (value == nullptr) {
        return std::nullopt;
    }
    const double r = value->is(wire::Kind::Number) ? value->as_number() : 0;
    if (!(r >= min && r <= kMaxRatio) || r == 0) {
        throw rpc::Error("BAD_REQUEST", std::string(field) + " 超出允许范围");
    }
    return r;
}

void bind_optional(store::Statement& statement, int index, const std::optional<double>& value) {
    value ? statement.bind_double(index, *value) : statement.bind_null(index);
}

}  // namespace

// limit defaults to 30 and is capped at kUnifiedPageMax. Ordering by part, rank, id puts every own
// product before any partner product.
wire::Value unified_product_page(store::Database& db, const rpc::InputReader& in) {
    const ListFilter filter = read_filter(in);
    const std::int64_t limit = in.optional_int("limit", 1, kUnifiedPageMax).value_or(30);
    const std::int64_t offset = cursor_offset(in);
    store::Statement page =
        db.prepare(std::string(kListed) + " ORDER BY part, rank, id LIMIT ?5 OFFSET ?6");
    bind_filter(page, filter);
    // One row past the page tells whether another page follows.
    page.bind_int(5, limit + 1).bind_int(6, offset);
    std::vector<wire::Value> items;
    bool more = false;
    while (page.step()) {
        // The extra row only sets more. Example: limit 30 at offset 0 asks for 31 rows; if 31 come
        // back, 30 are returned and nextCursor is 30.
        if (static_cast<std::int64_t>(items.size()) == limit) {
            more = true;
            break;
        }
        items.push_back(row_value(page));
    }
    wire::Value answer = wire::Value::object({
        {"items", wire::Value::array(std::move(items))},
        {"nextCursor", more ? wire::Value(offset + limit) : wire::Value(nullptr)},
    });
    // Only the first page carries total and rate; later pages omit them and run no count query.
    if (offset == 0) {
        store::Statement total = db.prepare("SELECT COUNT(*) FROM (" + std::string(kListed) + ")");
        bind_filter(total, filter);
        total.step();
        answer.set_member("total", wire::Value(total.column_int(0)));
        answer.set_member("rate", wire::Value(exchange_rate(db)));
    }
    return answer;
}

// A partner product changes only its supplier; the ratios and intro are read but not bound. An own
// product keeps stored ratios and intro when they are absent, through COALESCE. The supplier is
// always overwritten, with null when supplierId is absent. Ratios are checked before the
// transaction opens, so bad input writes nothing.
wire::Value set_product_supplier(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    const std::optional<ProductKey> key = parse_product_key(in.require_string("id", kMaxKeyChars));
    if (!key) {
        throw rpc::Error("BAD_REQUEST", "商品编号格式不正确");
    }
    const std::optional<double> markup = ratio(in, "markupRatio", 0);
    const std::optional<double> origin = ratio(in, "originRatio", 1);
    const std::optional<std::string> intro = in.optional_string("introOverride", kMaxIntroChars);
    store::Transaction tx(db);
    const std::optional<std::int64_t> supplier = chosen_supplier(db, in);
    store::Statement update = db.prepare(
        key->partner
            ? "UPDATE partner_products SET supplier_id = ?1 WHERE id = ?2"
            : "UPDATE products SET supplier_id = ?1, markup_ratio = COALESCE(?3, markup_ratio),"
              " origin_ratio = COALESCE(?4, origin_ratio),"
              " intro_override = COALESCE(?5, intro_override)"
              " WHERE id = ?2 AND kind = 'standard'");
    supplier ? update.bind_int(1, *supplier) : update.bind_null(1);
    update.bind_int(2, key->number);
    if (!key->partner) {
        bind_optional(update, 3, markup);
        bind_optional(update, 4, origin);
        intro ? update.bind_text(5, *intro) : update.bind_null(5);
    }
    update.run();
    // Because of kind = 'standard', an own product of another kind also reports NOT_FOUND; the
    // throw leaves the transaction uncommitted.
    if (db.changes() == 0) {
        throw rpc::Error("NOT_FOUND", "商品不存在");
    }
    tx.commit();
    return wire::Value::object({{"ok", wire::Value(true)}});
}

// Sets the supplier of every partner product whose category matches exactly. No match is not an
// error, and count then reports 0.
wire::Value set_supplier_by_category(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    const std::string category(util::trimmed(in.require_string("category", kMaxFilterChars)));
    store::Transaction tx(db);
    const std::optional<std::int64_t> supplier = chosen_supplier(db, in);
    store::Statement update =
        db.prepare("UPDATE partner_products SET supplier_id = ?1 WHERE category = ?2");
    supplier ? update.bind_int(1, *supplier) : update.bind_null(1);
    update.bind_text(2, category).run();
    const std::int64_t count = db.changes();
    tx.commit();
    return wire::Value::object({{"count", wire::Value(count)}});
}

}  // namespace lumora::shop
