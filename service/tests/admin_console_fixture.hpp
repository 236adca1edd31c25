// The console tests' shop: the staff fixture with the console's procedures
// registered, a signed-in staff member, and orders written straight into
// the store at the times a test names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "admin_fixture.hpp"
#include "shop/admin_procedures.hpp"
#include "shop/shop_days.hpp"

namespace lumora::testing {

inline constexpr std::string_view kStaffEmail = "boss@example.com";

// 2026-12-16 10:00 in Shanghai (02:00 UTC).
inline constexpr std::int64_t kShopMorning = 1'797'386'400'000;

struct PlacedOrder {
    std::int64_t created_at = 0;
    std::string email = "buyer@example.com";
    std::int64_t product_id = 1;
    std::optional<std::int64_t> variant_id = std::nullopt;
    std::string subcategory = "Fresh";
    std::int64_t num = 1;
    std::int64_t unit_fen = 1000;
    std::int64_t usd_cents = 0;
    std::string payment = "微信";
    int status = 1;
    std::optional<std::string> fulfil = "delivered";
    std::string kami = "line-1";
};

class ConsoleTest : public AdminTest {
protected:
    ConsoleTest() {
        shop::register_admin_procedures(shop_.router(), shop_.runtime_ptr());
        password_ = add_admin(std::string(kStaffEmail));
        move_to(kShopMorning);
    }

    // Sets the clock and signs in afresh, so the staff token is live then.
    void move_to(std::int64_t now) {
        shop_.set_now(now);
        token_ = token_for(std::string(kStaffEmail), password_, now);
    }

    // The procedure's answer for a call with the staff token; rpc::Error
    // propagates.
    wire::Value staff_call(const std::string& path, const wire::Value& input) {
        rpc::Context ctx;
        ctx.store = &shop_.store();
        ctx.headers.emplace_back("authorization", "Bearer " + token_);
        return shop_.router().find(path)->handler(ctx, input);
    }

    // The error code's name, or "" when the call succeeded.
    std::string staff_refusal(const std::string& path, const wire::Value& input) {
        try {
            staff_call(path, input);
        } catch (const rpc::Error& e) {
            return std::string(rpc::info(e.code()).name);
        }
        return "";
    }

    // Writes the order and answers its internal id; its number is "T" and
    // that id.
    std::int64_t place(const PlacedOrder& o) {
        return db([&](store::Database& d) {
            store::Statement insert = d.prepare(
                "INSERT INTO orders (order_id, product_id, variant_id, subcategory, num, email,"
                " price_fen, payment_usd_cents, payment, delivery, status, fulfill_status, kami,"
                " created_at, expires_at, paid_at)"
                " VALUES ('pending', ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'instant', ?9, ?10, ?11,"
                " ?12, ?12 + 900000, ?12)");
            insert.bind_int(1, o.product_id);
            o.variant_id ? insert.bind_int(2, *o.variant_id) : insert.bind_null(2);
            insert.bind_text(3, o.subcategory)
                .bind_int(4, o.num)
                .bind_text(5, o.email)
                .bind_int(6, o.unit_fen)
                .bind_int(7, o.usd_cents)
                .bind_text(8, o.payment)
                .bind_int(9, o.status);
            o.fulfil ? insert.bind_text(10, *o.fulfil) : insert.bind_null(10);
            insert.bind_text(11, o.kami).bind_int(12, o.created_at).run();
            const std::int64_t id = d.last_insert_rowid();
            d.prepare("UPDATE orders SET order_id = 'T' || id WHERE id = ?1").bind_int(1, id).run();
            return id;
        });
    }

    // Makes the variant one that is bought from the supplier when ordered.
    void make_direct(std::int64_t variant_id) {
        db([&](store::Database& d) {
            d.prepare("UPDATE product_variants SET sourcing_mode = 'direct' WHERE id = ?1")
                .bind_int(1, variant_id)
                .run();
        });
    }

    std::string password_;
    std::string token_;
};

// Shanghai's time of day on a date: at("2026-12-16", 8, 0) is 00:00 UTC.
inline std::int64_t at(std::string_view date, int hour, int minute) {
    return *shop::parse_shop_day(date) + (std::int64_t{hour} * 60 + minute) * 60'000;
}

}  // namespace lumora::testing
