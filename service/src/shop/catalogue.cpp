/*
 * Builds the storefront's catalogue and category lists and holds the exchange-rate helpers other
 * modules use. catalogue_snapshot reads the rate and the audit flag from settings, then lists own
 * products. Those are priced by their variants, by bound supplier items through bound_summary, or
 * by a yuan price turned into dollars. Outside audit mode, partner products follow. Each entry
 * gets a "d-" or "a-" key that parse_product_key reads back.
 */
#include "shop/catalogue.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shop/bound_offers.hpp"
#include "shop/catalogue_rows.hpp"
#include "store/settings.hpp"

namespace lumora::shop {
namespace {

// Accepted range for a stored exchange rate; anything outside falls back to the default.
constexpr double kMinRate = 0.01;
constexpr double kMaxRate = 1000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::int64_t> parse_digits(std::string_view digits, bool negative) {
    std::int64_t value = 0;
    // from_chars must consume every digit, and a value beyond int64 also yields nullopt.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // The sign was stripped by the caller and is applied only after the digits parse.
    return negative ? -value : value;
}

// The integer at the start of text, as the page's route parser reads it:
// leading blanks and one sign allowed, anything after the digits ignored.
std::optional<std::int64_t> leading_integer(std::string_view text) {
    // E.g. "  +12abc" gives 12, while "-" or "abc" gives nullopt.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r')) {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t length = 0;
    while (length < text.size() && is_digit(text[length])) {
        ++length;
    }
    if (length == 0) {
        return std::nullopt;
    }
    return parse_digits(text.substr(0, length), negative);
}

// An optional minus sign and digits without a leading zero, nothing else.
std::optional<std::int64_t> canonical_integer(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    // "0" and "-0" pass, while "007", "+5" and "" do not.
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) {
        return std::nullopt;
    }
    for (const char c : digits) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
    }
    return parse_digits(digits, negative);
}

// Available credential lines per standard product and per social product
// (summed over its variants).
std::map<std::int64_t, std::int64_t> stock_by_product(store::Database& db) {
    store::Statement query = db.prepare(
        "SELECT product_id, COUNT(*) FROM stock_items WHERE state = 'available'"
        " GROUP BY product_id");
    std::map<std::int64_t, std::int64_t> counts;
    // Products without available lines get no entry; stock_of reads them as 0.
    while (query.step()) {
        counts.emplace(query.column_int(0), query.column_int(1));
    }
    return counts;
}

std::int64_t stock_of(const std::map<std::int64_t, std::int64_t>& counts, std::int64_t product_id) {
    const auto it = counts.find(product_id);
    return it == counts.end() ? 0 : it->second;
}

void append_own_products(store::Database& db, bool audit, double rate,
                         std::vector<wire::Value>& items) {
    const auto stock = stock_by_product(db);
    // A social product is priced by its variants: the cheapest and the
    // dearest enabled one.
    store::Statement query = db.prepare(
        "SELECT p.id, p.kind, p.title, p.title_en, p.category, p.subcategory, p.pay_type,"
        "  p.icon, p.price_fen,"
        "  (SELECT MIN(v.sell_cents) FROM product_variants v"
        "    JOIN product_types t ON t.id = v.type_id WHERE t.product_id = p.id AND v.enabled),"
        "  (SELECT MAX(v.sell_cents) FROM product_variants v"
        "    JOIN product_types t ON t.id = v.type_id WHERE t.product_id = p.id AND v.enabled)"
        " FROM products p WHERE p.enabled AND (?1 = 0 OR p.audit_visible)"
        " ORDER BY p.sort_order, p.id");
    // In audit mode only products marked audit_visible are listed.
    query.bind_int(1, audit ? 1 : 0);
    while (query.step()) {
        const std::int64_t id = query.column_int(0);
        const bool social = query.column_text(1) == "social";
        double min_price = 0;
        double max_price = 0;
        std::int64_t total_stock = stock_of(stock, id);
        // Social products take the minimum and maximum sell cents of their enabled variants, while
        // stock stays the product's available line count.
        if (social) {
            min_price = from_cents(query.column_int(9));
            max_price = from_cents(query.column_int(10));
        } else if (has_bindings(db, id)) {
            // Sold from supplier items: priced and stocked by its variants.
            const BoundSummary bound = bound_summary(db, id);
            min_price = from_cents(bound.min_cents);
            max_price = from_cents(bound.max_cents);
            total_stock = bound.stock;
        } else {
            // Yuan prices travel as dollars; the page multiplies back by the
            // same rate, so the full ratio is kept rather than rounded cents.
            min_price = from_cents(query.column_int(8)) / rate;
            max_price = min_price;
        }
        // The "d-" prefix is what parse_product_key reads as an own product; a social product's
        // subcategory is listed as null.
        items.push_back(wire::Value::object({
            {"id", wire::Value("d-" + std::to_string(id))},
            {"title", wire::Value(query.column_text(2))},
            {"titleEn", rows::text_or_null(query, 3)},
            {"category", rows::text_or_null(query, 4)},
            {"subcategory", social ? wire::Value(nullptr) : rows::text_or_null(query, 5)},
            {"payType", wire::Value(query.column_text(6))},
            {"source", wire::Value("domestic")},
            {"totalStock", wire::Value(total_stock)},
            {"minPrice", wire::Value(min_price)},
            {"maxPrice", wire::Value(max_price)},
            {"icon", rows::text_or_null(query, 7)},
            {"rating", wire::Value(0)},
            {"rejectRate", wire::Value(0)},
        }));
    }
}

void append_partner_products(store::Database& db, std::vector<wire::Value>& items) {
    store::Statement query = db.prepare(
        "SELECT id, title, title_en, category, subcategory, icon, total_stock, min_price_cents,"
        "  max_price_cents, rating, reject_rate"
        " FROM partner_products WHERE enabled ORDER BY sort_order, id");
    while (query.step()) {
        // Partner entries take the "a-" prefix, a fixed pay type and their stored stock and
        // prices; maxPrice is null when none is stored.
        items.push_back(wire::Value::object({
            {"id", wire::Value("a-" + std::to_string(query.column_int(0)))},
            {"title", wire::Value(query.column_text(1))},
            {"titleEn", rows::text_or_null(query, 2)},
            {"category", rows::text_or_null(query, 3)},
            {"subcategory", rows::text_or_null(query, 4)},
            {"payType", wire::Value("加密货币")},
            {"source", wire::Value("accs")},
            {"totalStock", wire::Value(query.column_int(6))},
            {"minPrice", wire::Value(from_cents(query.column_int(7)))},
            {"maxPrice", query.column_is_null(8) ? wire::Value(nullptr)
                                                 : wire::Value(from_cents(query.column_int(8)))},
            {"icon", rows::text_or_null(query, 5)},
            {"rating", wire::Value(query.column_double(9))},
            {"rejectRate", wire::Value(query.column_double(10))},
        }));
    }
}

}  // namespace

double exchange_rate(store::Database& db) {
    const std::optional<std::string> stored = store::get_setting(db, kExchangeRateKey);
    if (!stored) {
        return kDefaultExchangeRate;
    }
    // std::stod throws when the text has no number or is out of range; both fall to the default.
    try {
        std::size_t used = 0;
        const double rate = std::stod(*stored, &used);
        // The whole string must be the number: "7.2x" stops after 3 of 4 characters and is
        // rejected, as is "0" for lying below the minimum.
        if (used == stored->size() && std::isfinite(rate) && rate >= kMinRate && rate <= kMaxRate) {
            return rate;
        }
    } catch (const std::exception&) {
        // Not a number: the default below.
    }
    return kDefaultExchangeRate;
}

bool audit_mode(store::Database& db) {
    const std::optional<std::string> stored = store::get_setting(db, kAuditModeKey);
    // A missing or unreadable flag means audit mode is off.
    return stored && store::parse_flag(*stored).value_or(false);
}

std::int64_t usd_cents_to_fen(std::int64_t usd_cents, double rate) {
    // llround rounds halves away from zero, e.g. 150 cents at 7.25 is 1087.5 and gives 1088 fen.
    return std::llround(static_cast<double>(usd_cents) * rate);
}

std::int64_t fen_to_usd_cents(std::int64_t fen, double rate) {
    return std::llround(static_cast<double>(fen) / rate);
}

std::optional<ProductKey> parse_product_key(std::string_view key) {
    // Prefixed keys are read leniently, with "a-" marking a partner product. A bare key must be a
    // canonical integer and names an own product. E.g. "a-12x" gives partner 12, "012" gives
    // nullopt.
    if (key.starts_with("d-") || key.starts_with("a-")) {
        const std::optional<std::int64_t> number = leading_integer(key.substr(2));
        if (!number) {
            return std::nullopt;
        }
        return ProductKey{key.front() == 'a', *number};
    }
    const std::optional<std::int64_t> number = canonical_integer(key);
    if (!number) {
        return std::nullopt;
    }
    return ProductKey{false, *number};
}

wire::Value catalogue_snapshot(store::Database& db) {
    const double rate = exchange_rate(db);
    const bool audit = audit_mode(db);
    std::vector<wire::Value> items;
    append_own_products(db, audit, rate, items);
    // Partner products are left out in audit mode.
    if (!audit) {
        append_partner_products(db, items);
    }
    return wire::Value::object({
        {"items", wire::Value::array(std::move(items))},
        {"rate", wire::Value(rate)},
        {"auditMode", wire::Value(audit)},
    });
}

wire::Value category_groups(store::Database& db) {
    // A platform's productCount counts enabled products carrying its code, whatever their
    // subcategory.
    store::Statement platforms = db.prepare(
        "SELECT c.id, c.code, c.label_zh, c.label_en,"
        "  (SELECT COUNT(*) FROM products p WHERE p.enabled AND p.category = c.code)"
        " FROM categories c WHERE c.enabled ORDER BY c.sort_order, c.id");
    // Prepared once and reused for each platform: bound to its id and code, stepped through, then
    // reset before the next platform binds it.
    store::Statement types = db.prepare(
        "SELECT s.code, s.label_zh, s.label_en, s.label_ja, s.label_ko,"
        "  (SELECT COUNT(*) FROM products p"
        "    WHERE p.enabled AND p.category = ?2 AND p.subcategory = s.code)"
        " FROM subcategories s WHERE s.category_id = ?1 AND s.enabled"
        " ORDER BY s.sort_order, s.id");
    std::vector<wire::Value> groups;
    while (platforms.step()) {
        const std::string code = platforms.column_text(1);
        types.bind_int(1, platforms.column_int(0)).bind_text(2, code);
        std::vector<wire::Value> subcategories;
        while (types.step()) {
            wire::Value entry = rows::labels(types, 1);
            entry.members().insert(entry.members().begin(),
                                   {"subcategory", wire::Value(types.column_text(0))});
            entry.set_member("productCount", wire::Value(types.column_int(5)));
            subcategories.push_back(std::move(entry));
        }
        types.reset();
        groups.push_back(wire::Value::object({
            {"platform", wire::Value(code)},
            {"labelZh", wire::Value(platforms.column_text(2))},
            {"labelEn", wire::Value(platforms.column_text(3))},
            {"productCount", wire::Value(platforms.column_int(4))},
            {"subcategories", wire::Value::array(std::move(subcategories))},
        }));
    }
    return wire::Value::array(std::move(groups));
}

wire::Value public_categories(store::Database& db) {
    store::Statement query = db.prepare(
        "SELECT code, icon, label_zh, label_en, label_ja, label_ko"
        " FROM categories WHERE enabled ORDER BY sort_order, id");
    std::vector<wire::Value> list;
    while (query.step()) {
        wire::Value entry = rows::labels(query, 2);
        auto& members = entry.members();
        // Both go to the front, icon first and then code, so code leads, then icon, then the
        // labels.
        members.insert(members.begin(), {"icon", wire::Value(query.column_text(1))});
        members.insert(members.begin(), {"code", wire::Value(query.column_text(0))});
        list.push_back(std::move(entry));
    }
    return wire::Value::array(std::move(list));
}

}  // namespace lumora::shop
