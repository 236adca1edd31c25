// The procedure table, the request context and the code table.
#include "rpc/router.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "rpc/error.hpp"

namespace lumora::rpc {
namespace {

const Handler kNull = [](const Context&, const wire::Value&) { return wire::Value(nullptr); };

struct CodeCase {
    std::string name;
    int number;
    int status;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class RouterCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(RouterCodes, NameNumberAndStatusAgree) {
    const CodeCase& c = GetParam();
    const std::optional<Code> code = code_named(c.name);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(info(*code).number, c.number);
    EXPECT_EQ(info(*code).http_status, c.status);

    const wire::Value error = error_value(*code, "说明", "a.b");
    EXPECT_EQ(error.find("code")->as_number(), c.number);
    EXPECT_EQ(error.find("message")->as_text(), "说明");
    const wire::Value* data = error.find("data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->find("code")->as_text(), c.name);
    EXPECT_EQ(data->find("httpStatus")->as_number(), c.status);
    EXPECT_EQ(data->find("path")->as_text(), "a.b");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RouterCodes,
    ::testing::Values(
        CodeCase{"PARSE_ERROR", -32700, 400}, CodeCase{"BAD_REQUEST", -32600, 400},
        CodeCase{"INTERNAL_SERVER_ERROR", -32603, 500}, CodeCase{"NOT_IMPLEMENTED", -32603, 501},
        CodeCase{"UNAUTHORIZED", -32001, 401}, CodeCase{"FORBIDDEN", -32003, 403},
        CodeCase{"NOT_FOUND", -32004, 404}, CodeCase{"METHOD_NOT_SUPPORTED", -32005, 405},
        CodeCase{"TIMEOUT", -32008, 408}, CodeCase{"CONFLICT", -32009, 409},
        CodeCase{"PRECONDITION_FAILED", -32012, 412}, CodeCase{"PAYLOAD_TOO_LARGE", -32013, 413},
        CodeCase{"UNPROCESSABLE_CONTENT", -32022, 422}, CodeCase{"TOO_MANY_REQUESTS", -32029, 429},
        CodeCase{"CLIENT_CLOSED_REQUEST", -32099, 499}),
    [](const auto& info) { return info.param.name; });

TEST(RouterCodes, UnknownNamesAreNotCodes) {
    EXPECT_FALSE(code_named("not_found").has_value());
    EXPECT_FALSE(code_named("").has_value());
}

TEST(RouterErrors, NamedConstructionKeepsCodeAndMessage) {
    const Error error("PRECONDITION_FAILED", "订单已支付");
    EXPECT_EQ(error.code(), Code::PreconditionFailed);
    EXPECT_STREQ(error.what(), "订单已支付");
}

TEST(RouterErrors, WholeRequestErrorsCarryNoPath) {
    const wire::Value error = error_value(Code::BadRequest, "x");
    EXPECT_EQ(error.find("data")->find("path"), nullptr);
}

class RouterPaths : public ::testing::TestWithParam<std::string> {};

TEST_P(RouterPaths, MalformedPathsAreRefusedAtRegistration) {
    Router router;
    EXPECT_THROW(router.query(GetParam(), kNull), std::invalid_argument);
    EXPECT_EQ(router.find(GetParam()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, RouterPaths,
                         ::testing::Values("", ".me", "account.", "account..me", "a,b", "a/b",
                                           "a b", "账户.me", "account.me\n"));

TEST(Router, FindsProceduresWithTheirKind) {
    Router router;
    router.query("account.me", kNull).mutation("orders.create", kNull);

    ASSERT_NE(router.find("account.me"), nullptr);
    EXPECT_EQ(router.find("account.me")->kind, ProcedureKind::Query);
    ASSERT_NE(router.find("orders.create"), nullptr);
    EXPECT_EQ(router.find("orders.create")->kind, ProcedureKind::Mutation);
    EXPECT_EQ(router.find("account.m"), nullptr);
    EXPECT_EQ(router.find("Account.me"), nullptr);
    EXPECT_EQ(router.paths(), (std::vector<std::string>{"account.me", "orders.create"}));
}

TEST(Router, RefusesASecondRegistrationOfOnePath) {
    Router router;
    router.query("account.me", kNull);
    EXPECT_THROW(router.mutation("account.me", kNull), std::invalid_argument);
    EXPECT_EQ(router.find("account.me")->kind, ProcedureKind::Query);
}

TEST(Router, RefusesAnEmptyHandler) {
    Router router;
    EXPECT_THROW(router.query("account.me", Handler()), std::invalid_argument);
}

struct BearerCase {
    std::optional<std::string> header;
    std::optional<std::string> token;
};

class RouterBearer : public ::testing::TestWithParam<BearerCase> {};

TEST_P(RouterBearer, ReadsTheTokenOfAnAuthorizationHeader) {
    Context context;
    context.headers.emplace_back("content-type", "application/json");
    if (GetParam().header) {
        context.headers.emplace_back("authorization", *GetParam().header);
    }
    const std::optional<std::string_view> token = context.bearer_token();
    ASSERT_EQ(token.has_value(), GetParam().token.has_value());
    if (token) {
        EXPECT_EQ(*token, *GetParam().token);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RouterBearer,
                         ::testing::Values(BearerCase{"Bearer abc123", "abc123"},
                                           BearerCase{"bearer abc", "abc"},
                                           BearerCase{"Bearer ", std::nullopt},
                                           BearerCase{"Bearer", std::nullopt},
                                           BearerCase{"Basic dXNlcjpw", std::nullopt},
                                           BearerCase{std::nullopt, std::nullopt}));

TEST(RouterContext, HeaderLookupIgnoresCase) {
    Context context;
    context.headers.emplace_back("x-request-id", "42");
    EXPECT_EQ(context.header("X-Request-Id"), "42");
    EXPECT_FALSE(context.header("x-request").has_value());
}

}  // namespace
}  // namespace lumora::rpc
