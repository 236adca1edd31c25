// The batch endpoint without HTTP: error shapes per call, whole-request
// failures, order and status of mixed batches.
#include "rpc/batch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/system_procedures.hpp"
#include "test_support.hpp"

namespace lumora::rpc {
namespace {

using lumora::testing::error_parts;
using lumora::testing::ErrorParts;
using lumora::testing::open_batch;
using lumora::testing::open_whole_error;
using lumora::testing::test_key;

class Batch : public ::testing::Test {
protected:
    // System procedures are registered before the test ones. procedures_ keeps what
    // register_test_procedures returns, and ReleasesEveryOpenedInput reads kept_inputs through it.
    Batch() {
        register_system_procedures(router_);
        procedures_ = lumora::testing::register_test_procedures(router_);
    }

    // Stores the input in input_text_ and points request.input at that member. A nullopt input
    // leaves request.input unset, which is how a request with no input at all is modelled.
    // batch_flag defaults to true, and only WholeFailures passes false. Every call is answered
    // with test_key() and an empty Context, so inputs must be sealed with that same key.
    HttpAnswer run(HttpMethod method, std::string_view procedures, std::optional<std::string> input,
                   bool batch_flag = true) {
        input_text_ = std::move(input);
        BatchRequest request;
        request.method = method;
        request.procedures = procedures;
        request.batch_flag = batch_flag;
        // An absent input sets nothing on the request. AMissingInputIsUndefined checks that this
        // case, "{}" and "" all reach each call as Undefined.
        if (input_text_) {
            request.input = *input_text_;
        }
        return answer_batch(router_, test_key(), request, Context{});
    }

    Router router_;
    lumora::testing::TestProcedures procedures_;
    // Holds the text of the last run's input. Each run overwrites it, including when the new input
    // is nullopt.
    std::optional<std::string> input_text_;
};

// Seals value with key and places it under "0", so only the first call of a batch gets it. For
// example, sealed(Value("x")) gives {"0":"<seal>"}. Any later call without a key of its own gets
// no input.
std::string sealed(const wire::Value& value, const wire::Key& key = test_key()) {
    return nlohmann::json{{"0", wire::seal_value(value, key)}}.dump();
}

// Builds the {code, message} object handed to test.fail. The table expects the error's name to
// equal code and the message to come back unchanged.
wire::Value failing_with(std::string_view code) {
    return wire::Value::object(
        {{"code", wire::Value(code)}, {"message", wire::Value("库存不足,请稍后再试")}});
}

// One call that fails, and the error it must produce.
struct CallErrorCase {
    std::string name;
    HttpMethod method;
    std::string procedure;
    std::string input;  // the batch's input JSON text
    std::string code;
    double number;
    // status is cast to int for the answer's HTTP status and compared as it is with the error's
    // own http_status.
    double status;
    std::string message;  // expected exactly; empty when only non-empty matters
};

// Makes gtest print a case by its name alone, so failure output stays short.
void PrintTo(const CallErrorCase& c, std::ostream* os) { *os << c.name; }

class CallErrors : public Batch, public ::testing::WithParamInterface<CallErrorCase> {};

// Each case is a batch of one call. The HTTP status must equal that single error's status, and the
// error must carry the requested procedure as its path, even an unknown one such as no.such.
TEST_P(CallErrors, AnswerWithTheErrorShapeOfTheirCode) {
    const CallErrorCase& c = GetParam();
    const HttpAnswer answer = run(c.method, c.procedure, c.input);

    EXPECT_EQ(answer.status, static_cast<int>(c.status));
    const auto elements = open_batch(answer.body);
    // The ASSERTs stop the test before elements[0] is read if the batch has the wrong size or the
    // call succeeded.
    ASSERT_EQ(elements.size(), 1U);
    ASSERT_FALSE(elements[0].ok);
    const ErrorParts parts = error_parts(elements[0].value);
    EXPECT_EQ(parts.name, c.code);
    EXPECT_EQ(parts.number, c.number);
    EXPECT_EQ(parts.http_status, c.status);
    EXPECT_EQ(parts.path, c.procedure);
    // An empty expected message means the text is not fixed, so it is only checked to be
    // non-empty.
    if (c.message.empty()) {
        EXPECT_FALSE(parts.message.empty());
    } else {
        EXPECT_EQ(parts.message, c.message);
    }
}

// Flips the middle character of a valid seal: '0' becomes '1' and anything else becomes '0'. The
// character therefore always changes while the length stays the same. The table expects
// BAD_REQUEST for this input.
std::string tampered_seal() {
    std::string seal = wire::seal_value(wire::Value("x"), test_key());
    seal[seal.size() / 2] = seal[seal.size() / 2] == '0' ? '1' : '0';
    return nlohmann::json{{"0", seal}}.dump();
}

// The table covers several groups. An unknown path gives 404. Bad input gives 400: not hex,
// tampered, sealed with another key, or not text. A query sent by POST or a mutation sent by GET
// gives 405. Codes thrown by test.fail map to their own number and status. Other exceptions,
// including a thrown int, give 500.
INSTANTIATE_TEST_SUITE_P(
    Table, CallErrors,
    ::testing::Values(
        CallErrorCase{"UnknownProcedure", HttpMethod::Get, "no.such", sealed(wire::Value()),
                      "NOT_FOUND", -32004, 404, "未找到该接口"},
        CallErrorCase{"NotHex", HttpMethod::Get, "test.echo", R"({"0":"zz-not-hex"})",
                      "BAD_REQUEST", -32600, 400, ""},
        CallErrorCase{"TamperedSeal", HttpMethod::Get, "test.echo", tampered_seal(), "BAD_REQUEST",
                      -32600, 400, ""},
        CallErrorCase{"OtherKey", HttpMethod::Get, "test.echo",
                      sealed(wire::Value("x"), lumora::testing::other_key()), "BAD_REQUEST", -32600,
                      400, ""},
        CallErrorCase{"InputNotText", HttpMethod::Get, "test.echo", R"({"0":5})", "BAD_REQUEST",
                      -32600, 400, ""},
        CallErrorCase{"QueryByPost", HttpMethod::Post, "system.ping", sealed(wire::Value()),
                      "METHOD_NOT_SUPPORTED", -32005, 405, ""},
        CallErrorCase{"MutationByGet", HttpMethod::Get, "test.save", sealed(wire::Value()),
                      "METHOD_NOT_SUPPORTED", -32005, 405, ""},
        CallErrorCase{"ThrowsConflict", HttpMethod::Get, "test.fail",
                      sealed(failing_with("CONFLICT")), "CONFLICT", -32009, 409,
                      "库存不足,请稍后再试"},
        CallErrorCase{"ThrowsUnauthorized", HttpMethod::Get, "test.fail",
                      sealed(failing_with("UNAUTHORIZED")), "UNAUTHORIZED", -32001, 401,
                      "库存不足,请稍后再试"},
        CallErrorCase{"ThrowsTooManyRequests", HttpMethod::Get, "test.fail",
                      sealed(failing_with("TOO_MANY_REQUESTS")), "TOO_MANY_REQUESTS", -32029, 429,
                      "库存不足,请稍后再试"},
        CallErrorCase{"ThrowsClientClosed", HttpMethod::Get, "test.fail",
                      sealed(failing_with("CLIENT_CLOSED_REQUEST")), "CLIENT_CLOSED_REQUEST",
                      -32099, 499, "库存不足,请稍后再试"},
        CallErrorCase{"ThrowsStdException", HttpMethod::Get, "test.crash", sealed(wire::Value()),
                      "INTERNAL_SERVER_ERROR", -32603, 500, ""},
        CallErrorCase{"ThrowsNonStandard", HttpMethod::Get, "test.throwInt", sealed(wire::Value()),
                      "INTERNAL_SERVER_ERROR", -32603, 500, ""}),
    [](const auto& info) { return info.param.name; });

// The LogCapture is created before run so it sees what the call logs. The client's message must
// not contain the detail text, while the log must contain both the path and that detail.
TEST_F(Batch, InternalFailureDetailGoesToTheLogOnly) {
    const lumora::testing::LogCapture logs;
    const HttpAnswer answer = run(HttpMethod::Get, "test.crash", sealed(wire::Value()));

    const ErrorParts parts = error_parts(open_batch(answer.body).at(0).value);
    EXPECT_EQ(parts.message.find("quota"), std::string::npos) << parts.message;
    EXPECT_NE(logs.text().find("test.crash"), std::string::npos);
    EXPECT_NE(logs.text().find("disk quota 93% on /srv"), std::string::npos);
}

// A request that cannot be read as a batch: one error object, no array.
struct WholeFailureCase {
    std::string name;
    HttpMethod method;
    std::string procedures;
    // Optional, so a request with no input at all can be expressed, as in run.
    std::optional<std::string> input;
    bool batch_flag;
    std::string code;
    int status;
};

void PrintTo(const WholeFailureCase& c, std::ostream* os) { *os << c.name; }

class WholeFailures : public Batch, public ::testing::WithParamInterface<WholeFailureCase> {};

// A whole failure answers one error object with no path, because no single call is at fault. Its
// HTTP status matches the status inside the error.
TEST_P(WholeFailures, AnswerOneErrorObject) {
    const WholeFailureCase& c = GetParam();
    const HttpAnswer answer = run(c.method, c.procedures, c.input, c.batch_flag);

    EXPECT_EQ(answer.status, c.status);
    const ErrorParts parts = error_parts(open_whole_error(answer.body));
    EXPECT_EQ(parts.name, c.code);
    EXPECT_EQ(parts.http_status, c.status);
    EXPECT_FALSE(parts.message.empty());
    EXPECT_FALSE(parts.path.has_value());
}

// Text that does not parse as JSON gives PARSE_ERROR. JSON that is not an object (an array, a
// string or a number) gives BAD_REQUEST, even on a POST. So do a missing batch flag and an empty
// procedure list. A method other than GET or POST gives 405. The two deep cases use 200000
// unmatched '[', which is not JSON, and 100000 balanced pairs, which is valid JSON but an array.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeFailures,
    ::testing::Values(WholeFailureCase{"NotJson", HttpMethod::Get, "system.ping", "{\"0\":", true,
                                       "PARSE_ERROR", 400},
                      WholeFailureCase{"ArrayInput", HttpMethod::Get, "system.ping", "[\"a\"]",
                                       true, "BAD_REQUEST", 400},
                      WholeFailureCase{"TextInput", HttpMethod::Post, "test.save", "\"0\"", true,
                                       "BAD_REQUEST", 400},
                      WholeFailureCase{"NumberInput", HttpMethod::Get, "system.ping", "7", true,
                                       "BAD_REQUEST", 400},
                      WholeFailureCase{"MissingBatchFlag", HttpMethod::Get, "system.ping", "{}",
                                       false, "BAD_REQUEST", 400},
                      WholeFailureCase{"NoProcedures", HttpMethod::Get, "", "{}", true,
                                       "BAD_REQUEST", 400},
                      WholeFailureCase{"OtherMethod", HttpMethod::Other, "system.ping", "{}", true,
                                       "METHOD_NOT_SUPPORTED", 405},
                      // Deep nesting must be refused, not recursed into.
                      WholeFailureCase{"DeepNotJson", HttpMethod::Get, "system.ping",
                                       std::string(200000, '['), true, "PARSE_ERROR", 400},
                      WholeFailureCase{"DeepArray", HttpMethod::Get, "system.ping",
                                       std::string(100000, '[') + std::string(100000, ']'), true,
                                       "BAD_REQUEST", 400}),
    [](const auto& info) { return info.param.name; });

// The input has keys 0, 2 and 3 but no 1, so no.such at index 1 gets no input. Elements come back
// in procedure order. The status is 404 from no.such, the first failing element, not 409 from
// test.fail at index 2. The payload mixes an array, non-ASCII text and a date, and same_graph
// compares it after the round trip.
TEST_F(Batch, MixedBatchKeepsOrderAndTakesTheFirstErrorStatus) {
    const wire::Value payload =
        wire::Value::object({{"items", wire::Value::array({wire::Value(1), wire::Value("二")})},
                             {"at", wire::Value::date(86400000)}});
    const std::string input =
        nlohmann::json{{"0", wire::seal_value(wire::Value(), test_key())},
                       {"2", wire::seal_value(failing_with("CONFLICT"), test_key())},
                       {"3", wire::seal_value(payload, test_key())}}
            .dump();

    const HttpAnswer answer =
        run(HttpMethod::Get, "system.ping,no.such,test.fail,test.echo", input);

    EXPECT_EQ(answer.status, 404);
    const auto elements = open_batch(answer.body);
    ASSERT_EQ(elements.size(), 4U);
    ASSERT_TRUE(elements[0].ok);
    // system.ping answers an object whose ok is true and whose time is of Date kind.
    EXPECT_TRUE(elements[0].value.find("ok")->as_bool());
    EXPECT_TRUE(elements[0].value.find("time")->is(wire::Kind::Date));
    ASSERT_FALSE(elements[1].ok);
    EXPECT_EQ(error_parts(elements[1].value).name, "NOT_FOUND");
    EXPECT_EQ(error_parts(elements[1].value).path, "no.such");
    ASSERT_FALSE(elements[2].ok);
    EXPECT_EQ(error_parts(elements[2].value).name, "CONFLICT");
    ASSERT_TRUE(elements[3].ok);
    EXPECT_TRUE(same_graph(elements[3].value, payload));
}

// When no call fails the status is 200. The echoed 7 shows that key "1" reaches the second call.
TEST_F(Batch, AllSucceedingIsStatus200) {
    const std::string input = nlohmann::json{{"0", wire::seal_value(wire::Value(), test_key())},
                                             {"1", wire::seal_value(wire::Value(7), test_key())}}
                                  .dump();
    const HttpAnswer answer = run(HttpMethod::Get, "system.ping,test.echo", input);

    EXPECT_EQ(answer.status, 200);
    const auto elements = open_batch(answer.body);
    ASSERT_EQ(elements.size(), 2U);
    EXPECT_TRUE(elements[0].ok && elements[1].ok);
    EXPECT_EQ(elements[1].value.as_number(), 7);
}

// run replaces input_text_ on each pass. test.echo returns its input, so an Undefined element
// shows the call got no input.
TEST_F(Batch, AMissingInputIsUndefined) {
    for (const std::optional<std::string>& input :
         {std::optional<std::string>(), std::optional<std::string>("{}"),
          std::optional<std::string>("")}) {
        const HttpAnswer answer = run(HttpMethod::Get, "test.echo,test.echo", input);
        const auto elements = open_batch(answer.body);
        ASSERT_EQ(elements.size(), 2U);
        EXPECT_TRUE(elements[0].ok && elements[0].value.is(wire::Kind::Undefined));
        EXPECT_TRUE(elements[1].ok && elements[1].value.is(wire::Kind::Undefined));
    }
}

// The input's "self" member refers back to the object itself. test.keep holds on to the opened
// input. Afterwards that held value is an object with no members, which shows the batch emptied
// the graph it opened once the call was done.
TEST_F(Batch, ReleasesEveryOpenedInput) {
    wire::Value cyclic = wire::Value::object({{"name", wire::Value("loop")}});
    cyclic.set_member("self", cyclic);

    run(HttpMethod::Get, "test.keep", sealed(cyclic));

    ASSERT_EQ(procedures_.kept_inputs->size(), 1U);
    const wire::Value& kept = procedures_.kept_inputs->front();
    ASSERT_TRUE(kept.is(wire::Kind::Object));
    EXPECT_TRUE(kept.members().empty());
    // The test's own cyclic graph is released the same way before the value goes out of scope.
    wire::release_graph(cyclic);
}

// Splitting on commas gives three paths with an empty one in the middle. The empty path is looked
// up like any other and answers NOT_FOUND while its neighbours succeed. An empty procedure list as
// a whole, by contrast, fails the entire request.
TEST_F(Batch, AnEmptyPathBetweenCommasIsAnUnknownProcedure) {
    const HttpAnswer answer = run(HttpMethod::Get, "system.ping,,system.ping", "{}");
    const auto elements = open_batch(answer.body);
    ASSERT_EQ(elements.size(), 3U);
    EXPECT_TRUE(elements[0].ok);
    EXPECT_EQ(error_parts(elements[1].value).name, "NOT_FOUND");
    EXPECT_TRUE(elements[2].ok);
}

}  // namespace
}  // namespace lumora::rpc
