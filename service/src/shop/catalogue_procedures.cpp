/*
 * Registers the public read-only catalogue queries on the router. Each handler checks its input
 * shape, then runs one read inside the store's `with` and answers the resulting wire value.
 * reading wraps a read that needs only the database and ignores the input. Input errors are thrown
 * as rpc::Error before the store is reached.
 */
#include "shop/catalogue_procedures.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "rpc/error.hpp"
#include "rpc/input_reader.hpp"
#include "shop/catalogue.hpp"
#include "shop/catalogue_products.hpp"
#include "store/store.hpp"

namespace lumora::shop {
namespace {

// Route keys are short; anything longer cannot name a product.
constexpr std::size_t kMaxKeyChars = 32;
// Equals 2^53. Product numbers above it are refused before the cast to int64.
constexpr double kMaxProductNumber = 9007199254740992.0;

store::Store& store_of(const rpc::Context& ctx) {
    // A context without a store is a wiring error, so it throws logic_error instead of a client
    // error.
    if (ctx.store == nullptr) {
        throw std::logic_error("catalogue procedures need the store");
    }
    return *ctx.store;
}

// A handler that only reads the store.
template <class Read>
rpc::Handler reading(Read read) {
    return [read](const rpc::Context& ctx, const wire::Value&) {
        return store_of(ctx).with([&](store::Database& db) { return read(db); });
    };
}

std::int64_t product_number(const wire::Value& input) {
    // Non-numbers become 0 and are refused. So are fractions such as 3.5, and NaN, because both of
    // its comparisons are false.
    const double number = input.is(wire::Kind::Number) ? input.as_number() : 0;
    if (!(number >= 1 && number <= kMaxProductNumber) || std::trunc(number) != number) {
        throw rpc::Error("BAD_REQUEST", "商品编号必须是正整数");
    }
    return static_cast<std::int64_t>(number);
}

wire::Value product_by_id(const rpc::Context& ctx, const wire::Value& input) {
    const std::int64_t id = product_number(input);
    return store_of(ctx).with([id](store::Database& db) { return standard_product(db, id); });
}

wire::Value detail(const rpc::Context& ctx, const wire::Value& input) {
    // The key is measured in code points. It is only bounded here; product_detail interprets it.
    if (!input.is(wire::Kind::String) || rpc::count_code_points(input.as_text()) > kMaxKeyChars) {
        throw rpc::Error("BAD_REQUEST", "商品编号格式不正确");
    }
    const std::string& key = input.as_text();
    return store_of(ctx).with([&key](store::Database& db) { return product_detail(db, key); });
}

wire::Value partner_by_id(const rpc::Context& ctx, const wire::Value& input) {
    const rpc::InputReader in(input);
    in.require_object();
    const std::string key = in.require_string("id", kMaxKeyChars);
    const std::optional<ProductKey> parsed = parse_product_key(key);
    std::optional<wire::Value> found;
    // Only a key that parses as a partner key is looked up. A malformed or own-product key answers
    // NOT_FOUND just as a missing listing does.
    if (parsed && parsed->partner) {
        found = store_of(ctx).with(
            [&](store::Database& db) { return partner_product(db, parsed->number); });
    }
    if (!found) {
        throw rpc::Error("NOT_FOUND", "商品不存在或已下架");
    }
    return std::move(*found);
}

}  // namespace

// unifiedProducts.byId serves partner listings, while products.byId takes a numeric own-product
// id.
void register_catalogue_procedures(rpc::Router& router) {
    router.query("unifiedProducts.baseProducts", reading(catalogue_snapshot));
    router.query("unifiedProducts.categories", reading(category_groups));
    router.query("unifiedProducts.baseProductDetail", detail);
    router.query("unifiedProducts.byId", partner_by_id);
    router.query("categories.publicList", reading(public_categories));
    router.query("products.byId", product_by_id);
}

}  // namespace lumora::shop
