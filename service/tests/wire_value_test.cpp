// The JavaScript value model under TypedJson: number text both ways, ISO
// dates both ways, and the Value type's own rules.
//
// Expected texts are worked out by hand from JavaScript's own rules
// (Number.prototype.toString, Number(text), Date.prototype.toISOString,
// new Date(text)), not taken from this implementation's output.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "wire/js_date.hpp"
#include "wire/js_number.hpp"
#include "wire/value.hpp"
#include "wire_test_support.hpp"

namespace {

using lumora::wire::release_graph;
using lumora::wire::Value;
using lumora::wire::test_support::kInf;
using lumora::wire::test_support::kNaN;
using lumora::wire::test_support::object;
using lumora::wire::test_support::Released;

// ---- JavaScript number text -------------------------------------------------

struct NumberCase {
    double value;
    const char* js;
};

class JsNumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JsNumberText, MatchesNumberToString) {
    // The table walks the switch points of Number.prototype.toString: magnitudes below 1e21 are
    // written in full (1e20 gives 21 digits), 1e21 and above use an exponent with an explicit
    // plus, and below 1e-6 an exponent is used (1e-6 gives "0.000001", 1e-7 gives "1e-7"). Digits
    // are the shortest that read back to the same double, so 0.1 + 0.2 needs 17 of them, and both
    // zeros print "0".
    EXPECT_EQ(lumora::wire::detail::js_number_text(GetParam().value), GetParam().js);
}

// What (x).toString() prints in any JavaScript engine.
INSTANTIATE_TEST_SUITE_P(
    Table, JsNumberText,
    ::testing::Values(
        NumberCase{0, "0"}, NumberCase{-0.0, "0"}, NumberCase{1, "1"}, NumberCase{-1.5, "-1.5"},
        NumberCase{0.1, "0.1"}, NumberCase{0.1 + 0.2, "0.30000000000000004"},
        NumberCase{1.0 / 3, "0.3333333333333333"}, NumberCase{100, "100"}, NumberCase{6.7, "6.7"},
        NumberCase{123456789.125, "123456789.125"},
        NumberCase{9007199254740992.0, "9007199254740992"},
        NumberCase{12345678901234567890.0, "12345678901234567000"},
        NumberCase{1e20, "100000000000000000000"},
        NumberCase{999999999999999900000.0, "999999999999999900000"}, NumberCase{1e21, "1e+21"},
        NumberCase{1.5e21, "1.5e+21"}, NumberCase{1e100, "1e+100"},
        NumberCase{1.7976931348623157e308, "1.7976931348623157e+308"}, NumberCase{1e-6, "0.000001"},
        NumberCase{2.5e-5, "0.000025"}, NumberCase{0.000001234, "0.000001234"},
        NumberCase{1e-7, "1e-7"}, NumberCase{1.5e-7, "1.5e-7"}, NumberCase{-1e-7, "-1e-7"},
        NumberCase{123e-20, "1.23e-18"}, NumberCase{5e-324, "5e-324"}, NumberCase{kNaN, "NaN"},
        NumberCase{-kInf, "-Infinity"}));

struct StringNumberCase {
    const char* text;
    double value;
};

class JsStringToNumber : public ::testing::TestWithParam<StringNumberCase> {};

TEST_P(JsStringToNumber, MatchesNumberOfString) {
    // Number(text) trims surrounding whitespace ("  12 \n" gives 12) and reads empty text as 0. It
    // accepts 0x, 0b and 0o prefixes but no sign before them, so "-0x10" is NaN. "Infinity" is
    // case-sensitive, an overflow like "1e400" becomes Infinity rather than NaN, and trailing
    // units, digit separators or a bare "." or "1e" give NaN.
    const double got = lumora::wire::detail::js_string_to_number(GetParam().text);
    const double want = GetParam().value;
    // NaN never compares equal to itself, so NaN cases are checked with isnan instead of
    // EXPECT_EQ.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << got;
    } else {
        EXPECT_EQ(got, want);
        // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign bit is compared on its own; without
        // this the "-0" case would prove nothing.
        EXPECT_EQ(std::signbit(got), std::signbit(want));
    }
}

// What Number(text) gives in JavaScript.
INSTANTIATE_TEST_SUITE_P(
    Table, JsStringToNumber,
    ::testing::Values(StringNumberCase{"", 0}, StringNumberCase{"  12 \n", 12},
                      StringNumberCase{"\xC2\xA0 7 \xE3\x80\x80", 7}, StringNumberCase{"-0", -0.0},
                      StringNumberCase{"+5", 5}, StringNumberCase{".5", 0.5},
                      StringNumberCase{"5.", 5}, StringNumberCase{"1e3", 1000},
                      StringNumberCase{"0x1F", 31}, StringNumberCase{"0b101", 5},
                      StringNumberCase{"0o17", 15}, StringNumberCase{"Infinity", kInf},
                      StringNumberCase{"-Infinity", -kInf}, StringNumberCase{"1e400", kInf},
                      StringNumberCase{"NaN", kNaN}, StringNumberCase{"infinity", kNaN},
                      StringNumberCase{"12px", kNaN}, StringNumberCase{"1_000", kNaN},
                      StringNumberCase{"-0x10", kNaN}, StringNumberCase{".", kNaN},
                      StringNumberCase{"1e", kNaN}));

// ---- dates -------------------------------------------------------------------

struct DateCase {
    double ms;
    const char* iso;
};

class IsoDates : public ::testing::TestWithParam<DateCase> {};

// Each row is checked in both directions, so each text must be exactly what toISOString prints.
// Years outside 0000..9999 take a sign and six digits. A worked row: 2000-01-01 is 946684800000
// ms, plus 59 days to Feb 29 (5097600000) and 12:34:56.789 (45296789) gives 951827696789.
TEST_P(IsoDates, WritesAndReadsToIsoString) {
    EXPECT_EQ(lumora::wire::detail::iso_date_text(GetParam().ms), GetParam().iso);
    EXPECT_EQ(lumora::wire::detail::parse_date_text(GetParam().iso), GetParam().ms);
}

// Day counts: 1970 → 2000-01-01 is 10957 days; year 0 starts 719528 days
// before 1970 (and year -1 365 days before that); year 10000 starts 2932897
// days after; ±8.64e15 ms are the limits of a JavaScript date.
INSTANTIATE_TEST_SUITE_P(Table, IsoDates,
                         ::testing::Values(DateCase{0, "1970-01-01T00:00:00.000Z"},
                                           DateCase{-1, "1969-12-31T23:59:59.999Z"},
                                           DateCase{951827696789, "2000-02-29T12:34:56.789Z"},
                                           DateCase{1700000000000, "2023-11-14T22:13:20.000Z"},
                                           DateCase{-62167219200000, "0000-01-01T00:00:00.000Z"},
                                           DateCase{-62198755200000, "-000001-01-01T00:00:00.000Z"},
                                           DateCase{253402300800000, "+010000-01-01T00:00:00.000Z"},
                                           DateCase{8.64e15, "+275760-09-13T00:00:00.000Z"},
                                           DateCase{-8.64e15, "-271821-04-20T00:00:00.000Z"}));

struct DateTextCase {
    const char* text;
    double ms;  // NaN: an invalid date
};

class DateTexts : public ::testing::TestWithParam<DateTextCase> {};

// Date-only forms are read as UTC, and a missing month or day defaults to 01. The +01:00 offset
// subtracts an hour (1577836800000 - 3600000 = 1577833200000), and T24:00 is the next midnight
// (+86400000). One ms past 8.64e15, the year -000000, Feb 29 of a non-leap year, month 13 and hour
// 25 are all invalid.
TEST_P(DateTexts, ParseLikeNewDate) {
    const double got = lumora::wire::detail::parse_date_text(GetParam().text);
    if (std::isnan(GetParam().ms)) {
        EXPECT_TRUE(std::isnan(got)) << got;
    } else {
        EXPECT_EQ(got, GetParam().ms);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DateTexts,
    ::testing::Values(DateTextCase{"2020-01-01", 1577836800000},
                      DateTextCase{"2020-01", 1577836800000}, DateTextCase{"2020", 1577836800000},
                      DateTextCase{"2020-01-01T00:00:00+01:00", 1577833200000},
                      DateTextCase{"2020-01-01T00:00Z", 1577836800000},
                      DateTextCase{"2020-01-01T00:00:00.5Z", 1577836800500},
                      DateTextCase{"2020-01-01T24:00:00.000Z", 1577923200000},
                      DateTextCase{"+275760-09-13T00:00:00.001Z", kNaN},
                      DateTextCase{"-000000-01-01T00:00:00.000Z", kNaN},
                      DateTextCase{"2021-02-29", kNaN}, DateTextCase{"2020-13-01", kNaN},
                      DateTextCase{"2020-01-01T25:00Z", kNaN}, DateTextCase{"yesterday", kNaN},
                      DateTextCase{"", kNaN}));

// ---- the Value model -----------------------------------------------------------------

TEST(ValueModel, SameGraphSeesSharingAndCycles) {
    const Value s = object({});
    // The array holds the same object twice, while separate holds two distinct empty objects of
    // equal shape. same_graph tells them apart in both argument orders, and it matches two
    // separately built graphs that share nothing.
    const Value shared = Value::array({s, s});
    const Value separate = Value::array({object({}), object({})});
    EXPECT_FALSE(same_graph(shared, separate));
    EXPECT_FALSE(same_graph(separate, shared));
    EXPECT_TRUE(same_graph(separate, Value::array({object({}), object({})})));

    Released cycle{Value::array()};
    cycle.v.items().push_back(cycle.v);
    Released unrolled{Value::array()};
    unrolled.v.items().push_back(Value::array({unrolled.v}));
    // A one-array self cycle and a two-array cycle unroll to the same infinite nesting but differ
    // as graphs, so the comparison follows identity, not just shape.
    EXPECT_FALSE(same_graph(cycle.v, unrolled.v));

    // Numbers compare like JavaScript SameValue: NaN matches NaN, but 0 and -0 differ.
    EXPECT_TRUE(same_graph(Value(kNaN), Value(kNaN)));
    EXPECT_FALSE(same_graph(Value(0.0), Value(-0.0)));
    // Integer-like keys enumerate first in ascending order, so both objects list "1" then "b" and
    // match. Non-integer keys keep insertion order, so "b","a" against "a","b" do not match.
    EXPECT_TRUE(same_graph(object({{"b", 1}, {"1", 2}}), object({{"1", 2}, {"b", 1}})));
    EXPECT_FALSE(same_graph(object({{"b", 1}, {"a", 2}}), object({{"a", 2}, {"b", 1}})));
}

TEST(ValueModel, FactoriesFollowJavaScript) {
    // Leading zeros and the sign of zero are dropped, and text that is not an integer is rejected.
    EXPECT_EQ(Value::bigint("-000").as_text(), "0");
    EXPECT_THROW(Value::bigint("1.5"), std::invalid_argument);
    // Flags come back in sorted order, empty source reads as "(?:)" as RegExp.prototype.source
    // does, and an unknown flag throws.
    EXPECT_EQ(Value::regexp("", "yig").flags(), "giy");
    EXPECT_EQ(Value::regexp("", "").as_text(), "(?:)");
    EXPECT_THROW(Value::regexp("a", "x"), std::invalid_argument);
    EXPECT_THROW(Value::typed_array("BigInt64Array", {}), std::invalid_argument);
    // Date times are truncated toward zero (1.9 gives 1), and anything beyond ±8.64e15 becomes
    // NaN.
    EXPECT_EQ(Value::date(1.9).as_number(), 1);
    EXPECT_TRUE(std::isnan(Value::date(8.64e15 + 1).as_number()));
    // Set members are deduplicated with 1 and 1.0 equal but "1" distinct, leaving 2. A repeated
    // object key keeps one member holding the last value.
    EXPECT_EQ(Value::set({1, 1.0, "1"}).items().size(), 2u);
    EXPECT_EQ(Value::object({{"a", 1}, {"a", 2}}).members().size(), 1u);
    EXPECT_EQ(Value::object({{"a", 1}, {"a", 2}}).find("a")->as_number(), 2);
}

TEST(ValueModel, PlainJson) {
    const auto j = nlohmann::json::parse(R"({"b":[1,2.5,"x",null,true],"a":{"c":-3}})");
    const Value v = lumora::wire::from_json(j);
    EXPECT_EQ(lumora::wire::to_json(v), j);
    // Mapped to plain JSON, undefined members are dropped and undefined array items become null.
    // Dates become their ISO text, bigints their decimal string, NaN null and -0 plain 0.
    const Value special = object({{"u", Value()},
                                  {"d", Value::date(0)},
                                  {"big", Value::bigint("123")},
                                  {"nan", kNaN},
                                  {"list", Value::array({Value(), -0.0})}});
    EXPECT_EQ(lumora::wire::to_json(special),
              nlohmann::json::parse(
                  R"({"d":"1970-01-01T00:00:00.000Z","big":"123","nan":null,"list":[null,0]})"));
    Released cycle{Value::array()};
    cycle.v.items().push_back(cycle.v);
    // A cycle has no plain JSON form, so to_json throws rather than recursing forever.
    EXPECT_THROW(lumora::wire::to_json(cycle.v), std::invalid_argument);
}

TEST(ValueModel, ReleaseGraphEmptiesEveryReachableContainer) {
    Value a = object({});
    Value b = Value::map();
    // The map's only entry has a as key and b itself as value, and a then refers back to b, so the
    // graph has cycles through both a map and an object.
    b.entries().emplace_back(a, b);
    a.set_member("b", b);
    Value root = Value::array({a});
    // Releasing from root reaches a and b through the array and the map, and empties each
    // container, including the ones only reachable inside the cycle.
    release_graph(root);
    EXPECT_TRUE(root.items().empty());
    EXPECT_TRUE(a.members().empty());
    EXPECT_TRUE(b.entries().empty());
}

}  // namespace
