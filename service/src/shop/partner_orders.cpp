/*
 * Records orders for partner marketplace listings and reads them back, checking that the listing
 * is enabled and holds enough stock before writing. Each order gets a number from
 * new_order_number, drawn again while partner_orders already holds it. mark_partner_order_paid
 * marks a waiting order paid and takes its quantity off the listing in one transaction.
 * variant_supply counts a shop variant's available stock lines.
 */
#include "shop/partner_orders.hpp"

#include "shop/orders_random.hpp"

namespace lumora::shop {
namespace {

bool order_number_taken(store::Database& db, const std::string& number) {
    store::Statement query = db.prepare("SELECT 1 FROM partner_orders WHERE order_id = ?1");
    query.bind_text(1, number);
    return query.step();
}

}  // namespace

const PartnerPaymentSystem* find_partner_payment_system(std::string_view code) {
    // A linear scan of the listed codes. The pointer is into a constexpr array, so it stays valid,
    // and an unknown code gives nullptr.
    for (const PartnerPaymentSystem& system : kPartnerPaymentSystems) {
        if (system.code == code) {
            return &system;
        }
    }
    return nullptr;
}

std::variant<PartnerOrder, PartnerProblem> place_partner_order(store::Database& db,
                                                               const NewPartnerOrder& order,
                                                               std::int64_t now) {
    store::Statement listing = db.prepare(
        "SELECT title, total_stock, min_price_cents FROM partner_products"
        " WHERE id = ?1 AND enabled");
    listing.bind_int(1, order.product_id);
    if (!listing.step()) {
        return PartnerProblem::UnknownProduct;
    }
    // Zero, negative and too-large quantities all come back as OutOfStock, measured against the
    // listing's total_stock as it stands now.
    if (order.quantity < 1 || order.quantity > listing.column_int(1)) {
        return PartnerProblem::OutOfStock;
    }
    // The amount is the listing's min_price_cents times the quantity: 250 cents for 3 units gives
    // 750.
    PartnerOrder placed{.order_id = new_order_number(),
                        .product_id = order.product_id,
                        .title = listing.column_text(0),
                        .quantity = order.quantity,
                        .email = order.email,
                        .payment_system = order.payment_system,
                        .amount_cents = listing.column_int(2) * order.quantity};
    // Draws again until the number is not yet in partner_orders, so the insert below does not
    // repeat an earlier order's number.
    while (order_number_taken(db, placed.order_id)) {
        placed.order_id = new_order_number();
    }
    db.prepare(
          "INSERT INTO partner_orders (order_id, partner_product_id, title, quantity, email,"
          " payment_system, amount_cents, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .bind_text(1, placed.order_id)
        .bind_int(2, placed.product_id)
        .bind_text(3, placed.title)
        .bind_int(4, placed.quantity)
        .bind_text(5, placed.email)
        .bind_text(6, placed.payment_system)
        .bind_int(7, placed.amount_cents)
        .bind_int(8, now)
        .run();
    return placed;
}

std::optional<PartnerOrder> find_partner_order(store::Database& db, std::string_view order_id) {
    store::Statement query = db.prepare(
        "SELECT order_id, partner_product_id, title, quantity, email, payment_system,"
        " amount_cents, status FROM partner_orders WHERE order_id = ?1");
    query.bind_text(1, order_id);
    if (!query.step()) {
        return std::nullopt;
    }
    // paid is true only for the exact status text "paid"; any other status reads as waiting.
    return PartnerOrder{.order_id = query.column_text(0),
                        .product_id = query.column_int(1),
                        .title = query.column_text(2),
                        .quantity = query.column_int(3),
                        .email = query.column_text(4),
                        .payment_system = query.column_text(5),
                        .amount_cents = query.column_int(6),
                        .paid = query.column_text(7) == "paid"};
}

bool mark_partner_order_paid(store::Database& db, std::string_view order_id, std::int64_t now) {
    // The status change and the stock change are committed together. An unknown or already paid
    // order returns false before the commit and leaves the stock as it was, so paying twice takes
    // stock once.
    store::Transaction tx(db);
    const std::optional<PartnerOrder> order = find_partner_order(db, order_id);
    if (!order || order->paid) {
        return false;
    }
    db.prepare("UPDATE partner_orders SET status = 'paid', paid_at = ?2 WHERE order_id = ?1")
        .bind_text(1, order_id)
        .bind_int(2, now)
        .run();
    // MAX keeps stock from going negative: with 2 left and 3 bought, 0 remains.
    db.prepare("UPDATE partner_products SET total_stock = MAX(total_stock - ?2, 0) WHERE id = ?1")
        .bind_int(1, order->product_id)
        .bind_int(2, order->quantity)
        .run();
    tx.commit();
    return true;
}

std::optional<std::int64_t> variant_supply(store::Database& db, std::int64_t variant_id) {
    // A disabled or unknown variant yields no row and so nothing. A known variant with no
    // available lines yields 0, which callers can tell apart from nothing.
    store::Statement query = db.prepare(
        "SELECT (SELECT COUNT(*) FROM stock_items s WHERE s.variant_id = v.id"
        "  AND s.state = 'available') FROM product_variants v WHERE v.id = ?1 AND v.enabled");
    query.bind_int(1, variant_id);
    if (!query.step()) {
        return std::nullopt;
    }
    return query.column_int(0);
}

}  // namespace lumora::shop
