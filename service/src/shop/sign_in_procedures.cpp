/*
 * Turns the sign-in functions of shop/sign_in.hpp into RPC mutations. Each handler reads and
 * bounds its input fields, then runs one domain call inside store_of(ctx).with using the runtime's
 * clock. A SignInRefusal is turned into a thrown rpc::Error through sign_in_error, so the page
 * only ever gets a success object or an error code with a message. Every successful sign-in has
 * the same answer shape, {token, email}, which signed_in builds.
 */
#include "shop/sign_in_procedures.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "rpc/error.hpp"
#include "shop/account_input.hpp"
#include "shop/passwords.hpp"
#include "shop/sign_in.hpp"

namespace lumora::shop {
namespace {

// Long enough for any password a person types; the rules for new ones are
// checked by the domain.
constexpr std::size_t kMaxPasswordFieldChars = 1024;
constexpr std::size_t kMaxCodeFieldChars = 32;
// These units feed rounded_up: waits for a new code are shown in seconds, and waits for password
// attempts in minutes.
constexpr std::int64_t kSecondMs = 1000;
constexpr std::int64_t kMinuteMs = 60 * kSecondMs;

// The result is in whole units, rounded up and never below 1, so a person is never told to wait 0.
// For example, 1500 ms in seconds gives (1500 + 999) / 1000 = 2, and a wait_ms of 0 gives 1.
std::string rounded_up(std::int64_t ms, std::int64_t unit) {
    return std::to_string(std::max<std::int64_t>(1, (ms + unit - 1) / unit));
}

}  // namespace

// Each problem maps to an error code and a message for the person. The two waiting cases put
// wait_ms into the message, rounded up to seconds or to minutes. BadCredentials gets one message
// whatever its cause, matching the single answer the domain gives for it.
rpc::Error sign_in_error(const SignInRefusal& refusal) {
    switch (refusal.problem) {
        case SignInProblem::CodeSentRecently:
            return rpc::Error(
                "TOO_MANY_REQUESTS",
                "验证码发送过于频繁，请 " + rounded_up(refusal.wait_ms, kSecondMs) + " 秒后再试");
        case SignInProblem::CodeWrong:
            return rpc::Error("BAD_REQUEST", "验证码错误，请重新输入");
        case SignInProblem::CodeExhausted:
            return rpc::Error("TOO_MANY_REQUESTS", "验证码错误次数过多，请重新获取验证码");
        case SignInProblem::CodeMissing:
            return rpc::Error("BAD_REQUEST", "验证码已失效，请重新获取");
        case SignInProblem::BadCredentials:
            return rpc::Error("UNAUTHORIZED", "邮箱或密码错误");
        case SignInProblem::TooManyAttempts:
            return rpc::Error(
                "TOO_MANY_REQUESTS",
                "密码尝试次数过多，请 " + rounded_up(refusal.wait_ms, kMinuteMs) + " 分钟后再试");
        case SignInProblem::PasswordTooShort:
            return rpc::Error("BAD_REQUEST",
                              "密码至少需要 " + std::to_string(kMinPasswordChars) + " 位");
        case SignInProblem::PasswordTooLong:
            return rpc::Error("BAD_REQUEST", "密码过长，请控制在 " +
                                                 std::to_string(kMaxPasswordBytes) + " 个字符以内");
        case SignInProblem::CurrentPasswordNeeded:
            return rpc::Error("BAD_REQUEST", "请输入当前密码");
        case SignInProblem::CurrentPasswordWrong:
            return rpc::Error("BAD_REQUEST", "当前密码不正确");
    }
    // Reached only when problem holds a value outside the enumeration, because every enumerator
    // returns above.
    throw std::logic_error("unhandled sign-in refusal");
}

namespace {

[[noreturn]] void refuse(const SignInRefusal& refusal) { throw sign_in_error(refusal); }

// A refusal is thrown as its error; otherwise the answer is the session token and the address.
wire::Value signed_in(const std::variant<SignedIn, SignInRefusal>& result) {
    if (const auto* refusal = std::get_if<SignInRefusal>(&result)) {
        refuse(*refusal);
    }
    const SignedIn& done = std::get<SignedIn>(result);
    return wire::Value::object(
        {{"token", wire::Value(done.token)}, {"email", wire::Value(done.email)}});
}

// Both code requests share this function and differ only in the purpose. The answer carries the
// address that request_code reports, not the raw input.
wire::Value request(const OrderRuntime& runtime, const rpc::Context& ctx, const wire::Value& input,
                    CodePurpose purpose) {
    const rpc::InputReader in(input);
    in.require_object();
    const std::string email = email_of(in, "email");
    const std::string locale = locale_of(in);
    const auto sent = store_of(ctx).with([&](store::Database& db) {
        return request_code(db, email, purpose, locale, runtime.clock());
    });
    if (const auto* refusal = std::get_if<SignInRefusal>(&sent)) {
        refuse(*refusal);
    }
    return wire::Value::object({{"email", wire::Value(std::get<std::string>(sent))}});
}

wire::Value verify_code(const OrderRuntime& runtime, const rpc::Context& ctx,
                        const wire::Value& input) {
    const rpc::InputReader in(input);
    in.require_object();
    const std::string email = email_of(in, "email");
    const std::string code = in.require_string("code", kMaxCodeFieldChars);
    return signed_in(store_of(ctx).with(
        [&](store::Database& db) { return sign_in_with_code(db, email, code, runtime.clock()); }));
}

wire::Value password_login(const OrderRuntime& runtime, const rpc::Context& ctx,
                           const wire::Value& input) {
    const rpc::InputReader in(input);
    in.require_object();
    const std::string email = email_of(in, "email");
    const std::string password = in.require_string("password", kMaxPasswordFieldChars);
    return signed_in(store_of(ctx).with([&](store::Database& db) {
        return sign_in_with_password(db, email, password, runtime.clock());
    }));
}

wire::Value reset(const OrderRuntime& runtime, const rpc::Context& ctx, const wire::Value& input) {
    const rpc::InputReader in(input);
    in.require_object();
    const std::string email = email_of(in, "email");
    const std::string code = in.require_string("code", kMaxCodeFieldChars);
    const std::string password = in.require_string("newPassword", kMaxPasswordFieldChars);
    return signed_in(store_of(ctx).with([&](store::Database& db) {
        return reset_password(db, email, code, password, runtime.clock());
    }));
}

// Unlike the other handlers, this one takes the customer from the session token, which
// signed_in_customer checks before the change. The same now is used for that check and for
// change_password.
wire::Value set_password(const OrderRuntime& runtime, const rpc::Context& ctx,
                         const wire::Value& input) {
    const rpc::InputReader in(input);
    const std::string token = session_token_of(in);
    const std::string password = in.require_string("newPassword", kMaxPasswordFieldChars);
    const std::optional<std::string> current =
        in.optional_string("currentPassword", kMaxPasswordFieldChars);
    const std::int64_t now = runtime.clock();
    const Customer customer = signed_in_customer(store_of(ctx), token, now);
    const std::optional<SignInRefusal> refusal = store_of(ctx).with([&](store::Database& db) {
        // The optional string_view points into current, which lives until the handler returns, so
        // it stays valid for the whole call.
        return change_password(db, customer.id, token, password,
                               current ? std::optional<std::string_view>(*current) : std::nullopt,
                               now);
    });
    if (refusal) {
        refuse(*refusal);
    }
    return wire::Value::object({{"ok", wire::Value(true)}});
}

}  // namespace

// A null runtime is refused at registration, so the handlers can dereference it without checking.
void register_sign_in_procedures(rpc::Router& router,
                                 const std::shared_ptr<const OrderRuntime>& runtime) {
    if (!runtime) {
        throw std::invalid_argument("sign-in procedures need a runtime");
    }
    // Wraps a three-argument handler. Each route's lambda holds its own copy of the shared
    // pointer, so the runtime stays alive as long as the router keeps the route.
    const auto bind = [runtime](auto handler) {
        return [runtime, handler](const rpc::Context& ctx, const wire::Value& input) {
            return handler(*runtime, ctx, input);
        };
    };
    // The code requests need the purpose as a fourth argument, so they get their own lambdas
    // instead of going through bind.
    router.mutation("account.requestLoginCode",
                    [runtime](const rpc::Context& ctx, const wire::Value& input) {
                        return request(*runtime, ctx, input, CodePurpose::Login);
                    });
    router.mutation("account.requestPasswordReset",
                    [runtime](const rpc::Context& ctx, const wire::Value& input) {
                        return request(*runtime, ctx, input, CodePurpose::Reset);
                    });
    router.mutation("account.verifyLoginCode", bind(verify_code));
    router.mutation("account.loginWithPassword", bind(password_login));
    router.mutation("account.resetPassword", bind(reset));
    router.mutation("account.setPassword", bind(set_password));
}

}  // namespace lumora::shop
