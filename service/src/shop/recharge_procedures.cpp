#include "shop/recharge_procedures.hpp"

#include <cmath>
#include <stdexcept>
#include <string>
#include <variant>

#include "rpc/error.hpp"
#include "shop/account_input.hpp"
#include "shop/catalogue.hpp"
#include "shop/orders_procedures.hpp"
#include "shop/orders_views.hpp"
#include "shop/recharges.hpp"

namespace lumora::shop {
namespace {

constexpr std::size_t kMaxMethodChars = 32;
// Recharge numbers are 24 characters; anything much longer is not one.
constexpr std::size_t kMaxOrderIdChars = 64;

[[noreturn]] void refuse(const AmountRefusal& refusal, const CryptoCurrency* currency) {
    switch (refusal.problem) {
        case AmountProblem::NotANumber:
            throw rpc::Error("BAD_REQUEST", "充值金额必须是有效数字");
        case AmountProblem::NotPositive:
            throw rpc::Error("BAD_REQUEST", "充值金额必须大于 0");
        case AmountProblem::TooSmall:
            throw rpc::Error(
                "BAD_REQUEST",
                std::string("单笔充值金额最低 $").append(dollars_text(refusal.limit_cents)));
        case AmountProblem::TooLarge:
            throw rpc::Error(
                "BAD_REQUEST",
                std::string("单笔充值金额最高 $").append(dollars_text(refusal.limit_cents)));
        case AmountProblem::BelowCurrencyMinimum: {
            std::string message = "充值金额 $";
            message.append(dollars_text(refusal.cents))
                .append(" 低于 ")
                .append(currency_name(*currency))
                .append(" 的最低支付金额 $")
                .append(dollars_text(refusal.limit_cents))
                .append("，请提高金额或更换币种");
            throw rpc::Error("BAD_REQUEST", message);
        }
    }
    throw std::logic_error("unhandled amount refusal");
}

double amount_of(const rpc::InputReader& in) {
    const wire::Value* amount = in.member("amountUsd");
    if (amount == nullptr || !amount->is(wire::Kind::Number)) {
        throw rpc::Error("BAD_REQUEST", "充值金额必须是数字");
    }
    return amount->as_number();
}

wire::Value created_answer(const Recharge& recharge, const OrderRuntime& runtime,
                           std::int64_t now) {
    if (recharge.crypto) {
        wire::Value answer =
            crypto_request_answer(recharge.order_id, *recharge.crypto, recharge.expires_at - now);
        answer.set_member("pay_method", wire::Value(kRechargeCrypto));
        return answer;
    }
    const std::string code = recharge.pay_code.value_or("");
    return wire::Value::object({
        {"order_id", wire::Value(recharge.order_id)},
        {"pay_method", wire::Value(kRechargeWechat)},
        {"qrcode_url", wire::Value(wechat_qr_url(runtime.service_origin, code))},
        {"pay_url", wire::Value(wechat_pay_url(code))},
        {"amount_cny", wire::Value(from_cents(recharge.amount_fen.value_or(0)))},
    });
}

wire::Value create(const OrderRuntime& runtime, const rpc::Context& ctx, const wire::Value& input) {
    const rpc::InputReader in(input);
    const std::string token = session_token_of(in);
    const double amount = amount_of(in);
    const std::string method = in.require_string("payMethod", kMaxMethodChars);
    if (method != kRechargeWechat && method != kRechargeCrypto) {
        throw rpc::Error("BAD_REQUEST", "不支持的支付方式");
    }
    const CryptoCurrency* currency = nullptr;
    if (method == kRechargeCrypto) {
        const std::optional<std::string> code = in.optional_string("payCurrency", kMaxMethodChars);
        currency = code ? find_currency(*code) : nullptr;
        if (currency == nullptr) {
            throw rpc::Error("BAD_REQUEST", "请选择支持的币种");
        }
    }
    const std::int64_t now = runtime.clock();
    const Customer customer = signed_in_customer(store_of(ctx), token, now);
    const std::variant<std::int64_t, AmountRefusal> cents = recharge_cents(amount, currency);
    if (const auto* refusal = std::get_if<AmountRefusal>(&cents)) {
        refuse(*refusal, currency);
    }
    const Recharge created = store_of(ctx).with([&](store::Database& db) {
        NewRecharge recharge;
        recharge.customer_id = customer.id;
        recharge.amount_cents = std::get<std::int64_t>(cents);
        recharge.pay_method = method;
        recharge.lifetime_ms = payment_window_ms(db, currency != nullptr);
        if (currency != nullptr) {
            recharge.crypto = quote_crypto(*currency, recharge.amount_cents);
        } else {
            recharge.amount_fen = usd_cents_to_fen(recharge.amount_cents, exchange_rate(db));
            recharge.pay_code = new_pay_code();
        }
        return create_recharge(db, recharge, now);
    });
    return created_answer(created, runtime, now);
}

wire::Value status(const OrderRuntime& runtime, const rpc::Context& ctx, const wire::Value& input) {
    const rpc::InputReader in(input);
    const std::string token = session_token_of(in);
    const std::string order_id = in.require_string("orderId", kMaxOrderIdChars);
    const std::int64_t now = runtime.clock();
    const Customer customer = signed_in_customer(store_of(ctx), token, now);
    const std::optional<Recharge> recharge = store_of(ctx).with([&](store::Database& db) {
        return owned_recharge(db, customer.id, order_id, now, runtime.policy);
    });
    if (!recharge) {
        throw rpc::Error("NOT_FOUND", "充值订单不存在");
    }
    return wire::Value::object({{"status", wire::Value(recharge->status)}});
}

}  // namespace

void register_recharge_procedures(rpc::Router& router,
                                  const std::shared_ptr<const OrderRuntime>& runtime) {
    if (!runtime) {
        throw std::invalid_argument("recharge procedures need a runtime");
    }
    router.mutation("account.createRecharge",
                    [runtime](const rpc::Context& ctx, const wire::Value& input) {
                        return create(*runtime, ctx, input);
                    });
    router.query("account.rechargeStatus",
                 [runtime](const rpc::Context& ctx, const wire::Value& input) {
                     return status(*runtime, ctx, input);
                 });
}

}  // namespace lumora::shop
