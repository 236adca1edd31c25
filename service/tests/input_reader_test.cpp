// Validation of procedure inputs before domain code sees them.
#include "rpc/input_reader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "rpc/error.hpp"

namespace lumora::rpc {
namespace {

using Read = std::function<std::string(const InputReader&)>;

// input is the whole procedure input given to InputReader. read runs one reader call and turns its
// result into text.
struct ReaderCase {
    std::string name;
    wire::Value input;
    Read read;
    // Either the text form of what was read, or the BAD_REQUEST message.
    bool accepted;
    std::string expected;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class InputReaderCases : public ::testing::TestWithParam<ReaderCase> {};

// A refusal must throw rpc::Error with BadRequest. Another exception type escapes and fails the
// test, and no throw at all is reported through ADD_FAILURE.
TEST_P(InputReaderCases, AcceptOrRefuseWithAMessageNamingTheField) {
    const ReaderCase& c = GetParam();
    const InputReader reader(c.input);
    if (c.accepted) {
        EXPECT_EQ(c.read(reader), c.expected);
        return;
    }
    try {
        c.read(reader);
        ADD_FAILURE() << "accepted an input it should refuse";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), Code::BadRequest);
        EXPECT_EQ(std::string(e.what()), c.expected);
    }
}

// Builds a one-member object as a procedure input.
wire::Value with(std::string key, wire::Value value) {
    return wire::Value::object({{std::move(key), std::move(value)}});
}

// "absent", or "=" followed by the value.
template <class T>
std::string show(const std::optional<T>& v) {
    if (!v) {
        return "absent";
    }
    std::string text = "=";
    if constexpr (std::is_same_v<T, std::string>) {
        text += *v;
    } else if constexpr (std::is_same_v<T, bool>) {
        text += *v ? "true" : "false";
    } else {
        text += std::to_string(*v);
    }
    return text;
}

// Limits under test: email at most 8 characters, note at most 3, quantity from 1 to 99 inclusive,
// and id over the full int64 range.
const Read kEmail = [](const InputReader& r) { return r.require_string("email", 8); };
const Read kNote = [](const InputReader& r) { return show(r.optional_string("note", 3)); };
const Read kQuantity = [](const InputReader& r) { return show(r.optional_int("quantity", 1, 99)); };
const Read kId = [](const InputReader& r) {
    return std::to_string(r.require_int("id", std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()));
};
const Read kAgree = [](const InputReader& r) { return r.require_bool("agree") ? "true" : "false"; };
const Read kRemember = [](const InputReader& r) { return show(r.optional_bool("remember")); };
const Read kObject = [](const InputReader& r) {
    r.require_object();
    return std::string("object");
};

// Doubles with no integer value, used to check that the reader refuses them as non-integers.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Lengths count characters, so eight CJK characters pass and nine fail. A null member counts as
// missing, and an undefined input reads as an empty object while an array input is refused. 1e19
// and 2^63 exceed int64, but −2^63 is exactly representable and is accepted. Text "3", bigints and
// maps are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, InputReaderCases,
    ::testing::Values(
        ReaderCase{"StringPresent", with("email", "a@b.cn"), kEmail, true, "a@b.cn"},
        ReaderCase{"StringAtLimitInCharacters", with("email", "万特利万特利万特"), kEmail, true,
                   "万特利万特利万特"},
        ReaderCase{"StringTooLong", with("email", "万特利万特利万特利"), kEmail, false,
                   "字段 email 过长(最多 8 个字符)"},
        ReaderCase{"StringEmpty", with("email", ""), kEmail, false, "字段 email 不能为空"},
        ReaderCase{"StringMissing", wire::Value::object(), kEmail, false, "缺少字段 email"},
        ReaderCase{"StringNull", with("email", nullptr), kEmail, false, "缺少字段 email"},
        ReaderCase{"StringWrongKind", with("email", 5), kEmail, false, "字段 email 必须是文本"},
        ReaderCase{"StringFromUndefinedInput", wire::Value(), kEmail, false, "缺少字段 email"},
        ReaderCase{"StringFromArrayInput", wire::Value::array({wire::Value("a@b.cn")}), kEmail,
                   false, "输入必须是对象"},
        ReaderCase{"OptionalStringAbsent", wire::Value(), kNote, true, "absent"},
        ReaderCase{"OptionalStringEmpty", with("note", ""), kNote, true, "="},
        ReaderCase{"OptionalStringTooLong", with("note", "abcd"), kNote, false,
                   "字段 note 过长(最多 3 个字符)"},
        ReaderCase{"OptionalIntAbsent", wire::Value::object(), kQuantity, true, "absent"},
        ReaderCase{"OptionalIntUndefinedMember", with("quantity", wire::Value()), kQuantity, true,
                   "absent"},
        ReaderCase{"IntAtLowerBound", with("quantity", 1), kQuantity, true, "=1"},
        ReaderCase{"IntAtUpperBound", with("quantity", 99), kQuantity, true, "=99"},
        ReaderCase{"IntBelow", with("quantity", 0), kQuantity, false,
                   "字段 quantity 必须在 1 到 99 之间"},
        ReaderCase{"IntAbove", with("quantity", 100), kQuantity, false,
                   "字段 quantity 必须在 1 到 99 之间"},
        ReaderCase{"IntFraction", with("quantity", 1.5), kQuantity, false,
                   "字段 quantity 必须是整数"},
        ReaderCase{"IntNaN", with("quantity", kNan), kQuantity, false, "字段 quantity 必须是整数"},
        ReaderCase{"IntInfinity", with("quantity", kInf), kQuantity, false,
                   "字段 quantity 必须是整数"},
        ReaderCase{"IntAsText", with("quantity", "3"), kQuantity, false,
                   "字段 quantity 必须是整数"},
        ReaderCase{"IntAsBigInt", with("quantity", wire::Value::bigint("3")), kQuantity, false,
                   "字段 quantity 必须是整数"},
        ReaderCase{"IntHugeBeyondInt64", with("id", 1e19), kId, false,
                   "字段 id 必须在 -9223372036854775808 到 9223372036854775807 之间"},
        ReaderCase{"IntTwoToThe63", with("id", 9223372036854775808.0), kId, false,
                   "字段 id 必须在 -9223372036854775808 到 9223372036854775807 之间"},
        ReaderCase{"IntMinusTwoToThe63", with("id", -9223372036854775808.0), kId, true,
                   "-9223372036854775808"},
        ReaderCase{"BoolPresent", with("agree", false), kAgree, true, "false"},
        ReaderCase{"BoolAsText", with("agree", "true"), kAgree, false, "字段 agree 必须是布尔值"},
        ReaderCase{"BoolMissing", wire::Value::object(), kAgree, false, "缺少字段 agree"},
        ReaderCase{"OptionalBoolAbsent", wire::Value(nullptr), kRemember, true, "absent"},
        ReaderCase{"OptionalBoolWrongKind", with("remember", 1), kRemember, false,
                   "字段 remember 必须是布尔值"},
        ReaderCase{"ObjectRequired", wire::Value::object(), kObject, true, "object"},
        ReaderCase{"ObjectRequiredUndefined", wire::Value(), kObject, false, "输入必须是对象"},
        ReaderCase{"ObjectRequiredMap", wire::Value::map(), kObject, false, "输入必须是对象"}),
    [](const auto& info) { return info.param.name; });

// "😀a" is five UTF-8 bytes but two code points. "万特利" is nine bytes but three code points.
TEST(InputReaderCounting, CountsCodePointsNotBytes) {
    EXPECT_EQ(count_code_points(""), 0U);
    EXPECT_EQ(count_code_points("abc"), 3U);
    EXPECT_EQ(count_code_points("万特利"), 3U);
    EXPECT_EQ(count_code_points("😀a"), 2U);
}

}  // namespace
}  // namespace lumora::rpc
