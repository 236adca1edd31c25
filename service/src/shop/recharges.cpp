#include "shop/recharges.hpp"

#include <cmath>
#include <vector>

#include "shop/ledger.hpp"
#include "shop/orders_random.hpp"
#include "shop/orders_rows.hpp"

namespace lumora::shop {
namespace {

constexpr std::string_view kRechargeColumns =
    "SELECT id, order_id, customer_id, amount_cents, pay_method, amount_fen, pay_code,"
    " pay_currency, pay_network, pay_address, pay_amount, pay_memo, status, provider_paid_at,"
    " credited_at, created_at, expires_at FROM recharges";

Recharge read_recharge(const store::Statement& row) {
    Recharge r;
    r.row_id = row.column_int(0);
    r.order_id = row.column_text(1);
    r.customer_id = row.column_int(2);
    r.amount_cents = row.column_int(3);
    r.pay_method = row.column_text(4);
    r.amount_fen = int_or_none(row, 5);
    r.pay_code = text_or_none(row, 6);
    if (!row.column_is_null(7)) {
        r.crypto = CryptoPayment{row.column_text(7), row.column_text(8), row.column_text(9),
                                 row.column_text(10), text_or_none(row, 11)};
    }
    r.status = static_cast<int>(row.column_int(12));
    r.provider_paid_at = int_or_none(row, 13);
    r.credited_at = int_or_none(row, 14);
    r.created_at = row.column_int(15);
    r.expires_at = row.column_int(16);
    return r;
}

void bind_text_or_null(store::Statement& statement, int index,
                       const std::optional<std::string>& value) {
    if (value) {
        statement.bind_text(index, *value);
    } else {
        statement.bind_null(index);
    }
}

std::string credit_memo(const Recharge& recharge) {
    if (recharge.crypto) {
        if (const CryptoCurrency* currency = find_currency(recharge.crypto->currency)) {
            return currency_name(*currency) + " 充值";
        }
        return recharge.crypto->currency + " 充值";
    }
    return "微信支付充值";
}

// The steps below run inside settle_recharge's transaction.

bool credit(store::Database& db, const Recharge& recharge, std::int64_t now) {
    // The condition is the guard: of any number of callers, only the one
    // whose update changes the row goes on to move the balance.
    db.prepare(
          "UPDATE recharges SET status = 1, credited_at = ?2 WHERE id = ?1 AND status = 0"
          " AND provider_paid_at IS NOT NULL AND provider_paid_at < expires_at")
        .bind_int(1, recharge.row_id)
        .bind_int(2, now)
        .run();
    if (db.changes() != 1) {
        return false;
    }
    move_balance(db,
                 LedgerMove{recharge.customer_id, "recharge", recharge.amount_cents,
                            credit_memo(recharge), recharge.row_id},
                 now);
    return true;
}

bool expire(store::Database& db, const Recharge& recharge, std::int64_t now) {
    db.prepare(
          "UPDATE recharges SET status = 2 WHERE id = ?1 AND status = 0 AND expires_at <= ?2"
          " AND (provider_paid_at IS NULL OR provider_paid_at >= expires_at)")
        .bind_int(1, recharge.row_id)
        .bind_int(2, now)
        .run();
    return db.changes() == 1;
}

}  // namespace

std::variant<std::int64_t, AmountRefusal> recharge_cents(double amount_usd,
                                                         const CryptoCurrency* currency) {
    if (!std::isfinite(amount_usd)) {
        return AmountRefusal{AmountProblem::NotANumber};
    }
    if (amount_usd <= 0) {
        return AmountRefusal{AmountProblem::NotPositive};
    }
    // Compared before rounding, so that no huge number reaches llround.
    if (amount_usd * 100 > static_cast<double>(kMaxRechargeCents) + 0.5) {
        return AmountRefusal{AmountProblem::TooLarge, kMaxRechargeCents};
    }
    const std::int64_t cents = std::llround(amount_usd * 100);
    if (cents < kMinRechargeCents) {
        return AmountRefusal{AmountProblem::TooSmall, kMinRechargeCents, cents};
    }
    if (cents > kMaxRechargeCents) {
        return AmountRefusal{AmountProblem::TooLarge, kMaxRechargeCents, cents};
    }
    if (currency != nullptr && cents < currency->min_usd_cents) {
        return AmountRefusal{AmountProblem::BelowCurrencyMinimum, currency->min_usd_cents, cents};
    }
    return cents;
}

Recharge create_recharge(store::Database& db, const NewRecharge& recharge, std::int64_t now) {
    store::Transaction tx(db);
    std::string number = new_order_number();
    while (find_recharge(db, number)) {
        number = new_order_number();
    }
    store::Statement insert = db.prepare(
        "INSERT INTO recharges (order_id, customer_id, amount_cents, pay_method, amount_fen,"
        " pay_code, pay_currency, pay_network, pay_address, pay_amount, pay_memo, created_at,"
        " expires_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    insert.bind_text(1, number)
        .bind_int(2, recharge.customer_id)
        .bind_int(3, recharge.amount_cents)
        .bind_text(4, recharge.pay_method);
    if (recharge.amount_fen) {
        insert.bind_int(5, *recharge.amount_fen);
    } else {
        insert.bind_null(5);
    }
    bind_text_or_null(insert, 6, recharge.pay_code);
    const std::optional<CryptoPayment>& crypto = recharge.crypto;
    bind_text_or_null(insert, 7, crypto ? std::optional(crypto->currency) : std::nullopt);
    bind_text_or_null(insert, 8, crypto ? std::optional(crypto->network) : std::nullopt);
    bind_text_or_null(insert, 9, crypto ? std::optional(crypto->address) : std::nullopt);
    bind_text_or_null(insert, 10, crypto ? std::optional(crypto->amount) : std::nullopt);
    bind_text_or_null(insert, 11, crypto ? crypto->memo : std::nullopt);
    insert.bind_int(12, now).bind_int(13, now + recharge.lifetime_ms).run();
    Recharge created = *find_recharge(db, number);
    tx.commit();
    return created;
}

std::optional<Recharge> find_recharge(store::Database& db, std::string_view order_id) {
    store::Statement query = db.prepare(std::string(kRechargeColumns) + " WHERE order_id = ?1");
    query.bind_text(1, order_id);
    if (!query.step()) {
        return std::nullopt;
    }
    return read_recharge(query);
}

std::vector<Recharge> recharges_for_email(store::Database& db, std::string_view email, int limit) {
    store::Statement query =
        db.prepare(std::string(kRechargeColumns) +
                   " WHERE customer_id = (SELECT id FROM customers WHERE email = ?1)"
                   " ORDER BY created_at DESC, id DESC LIMIT ?2");
    query.bind_text(1, email);
    query.bind_int(2, limit);
    std::vector<Recharge> found;
    while (query.step()) {
        found.push_back(read_recharge(query));
    }
    return found;
}

std::optional<Recharge> settle_recharge(store::Database& db, std::string_view order_id,
                                        std::int64_t now, const SettlementPolicy& policy) {
    store::Transaction tx(db);
    std::optional<Recharge> recharge = find_recharge(db, order_id);
    if (!recharge || recharge->status != kWaiting) {
        return recharge;
    }
    if (!recharge->provider_paid_at) {
        if (const std::optional<std::int64_t> paid_at =
                demo_payment_time(recharge->created_at, recharge->expires_at, now, policy)) {
            db.prepare(
                  "UPDATE recharges SET provider_paid_at = ?2"
                  " WHERE id = ?1 AND provider_paid_at IS NULL")
                .bind_int(1, recharge->row_id)
                .bind_int(2, *paid_at)
                .run();
        }
    }
    if (credit(db, *recharge, now) || expire(db, *recharge, now)) {
        recharge = find_recharge(db, order_id);
        tx.commit();
    } else {
        tx.commit();  // keeps a demo payment recorded above, if any
    }
    return recharge;
}

std::optional<Recharge> owned_recharge(store::Database& db, std::int64_t customer_id,
                                       std::string_view order_id, std::int64_t now,
                                       const SettlementPolicy& policy) {
    const std::optional<Recharge> found = find_recharge(db, order_id);
    if (!found || found->customer_id != customer_id) {
        return std::nullopt;
    }
    return settle_recharge(db, order_id, now, policy);
}

PayOutcome record_recharge_payment(store::Database& db, std::string_view order_id, std::int64_t now,
                                   const SettlementPolicy& policy) {
    bool recorded = false;
    {
        store::Transaction tx(db);
        const std::optional<Recharge> recharge = find_recharge(db, order_id);
        if (!recharge) {
            return PayOutcome::NotFound;
        }
        db.prepare(
              "UPDATE recharges SET provider_paid_at = ?2"
              " WHERE id = ?1 AND status = 0 AND provider_paid_at IS NULL AND expires_at > ?2")
            .bind_int(1, recharge->row_id)
            .bind_int(2, now)
            .run();
        recorded = db.changes() == 1;
        tx.commit();
    }
    const std::optional<Recharge> settled = settle_recharge(db, order_id, now, policy);
    if (settled && settled->status == kTimedOut) {
        return PayOutcome::TimedOut;
    }
    return recorded ? PayOutcome::Paid : PayOutcome::AlreadyPaid;
}

int sweep_recharges(store::Database& db, std::int64_t now, const SettlementPolicy& policy) {
    std::vector<std::string> due;
    {
        store::Statement query = db.prepare(
            "SELECT order_id FROM recharges WHERE status = 0 AND (provider_paid_at IS NOT NULL"
            " OR expires_at <= ?1 OR (?2 >= 0 AND created_at + ?2 <= ?1)) ORDER BY id LIMIT 500");
        query.bind_int(1, now).bind_int(2, policy.auto_settle_after_ms.value_or(-1));
        while (query.step()) {
            due.push_back(query.column_text(0));
        }
    }
    int changed = 0;
    for (const std::string& order_id : due) {
        const std::optional<Recharge> settled = settle_recharge(db, order_id, now, policy);
        if (settled && settled->status != kWaiting) {
            ++changed;
        }
    }
    return changed;
}

}  // namespace lumora::shop
