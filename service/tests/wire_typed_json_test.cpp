// TypedJson: the exact text the page writes for each kind of value, what
// reading restores, and that hostile text fails cleanly.
//
// Expected texts are worked out by hand from JavaScript's own rules
// (JSON.stringify, Number.prototype.toString, Date.prototype.toISOString,
// object key enumeration order), not taken from this implementation's output.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "wire/js_date.hpp"
#include "wire/js_number.hpp"
#include "wire/typed_json.hpp"
#include "wire/value.hpp"

namespace {

using lumora::wire::deserialize;
using lumora::wire::FormatError;
using lumora::wire::Kind;
using lumora::wire::release_graph;
using lumora::wire::serialize;
using lumora::wire::Value;

// NaN never compares equal to itself, so the tables that use kNaN check it with std::isnan instead
// of EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Runs f and returns the FormatError message it throws ("" if none).
template <class F>
std::string format_error_of(F&& f) {
    // Only FormatError is caught. Any other exception escapes and fails the test on its own. A
    // call that does not throw returns "", so an EXPECT_EQ against a non-empty message shows the
    // missing throw plainly.
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// Releases a possibly cyclic value at the end of a test.
struct Released {
    Value v;
    // The destructor runs even when an ASSERT returns early from the test, so a cyclic graph built
    // by a failing test is still released.
    ~Released() { release_graph(v); }
};

// ---- JavaScript number text -------------------------------------------------

struct NumberCase {
    // Includes -0.0, which must print as "0" just as (-0).toString() does.
    double value;
    const char* js;
};

class JsNumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JsNumberText, MatchesNumberToString) {
    // The table crosses each boundary of Number.prototype.toString. 1e20 still prints all 21
    // digits, while 1e21 switches to "1e+21". 1e-6 prints as "0.000001", while 1e-7 becomes
    // "1e-7". 12345678901234567890.0 keeps only its shortest round-trip digits and pads the rest
    // with zeros: "12345678901234567000".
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
    // Cases taken from Number(text): "" and blank text give 0, "0x1F" gives 31, a signed hex form
    // gives NaN, lowercase "infinity" is NaN, and "1e400" overflows to Infinity.
    const double got = lumora::wire::detail::js_string_to_number(GetParam().text);
    const double want = GetParam().value;
    // NaN never equals itself, so a NaN expectation is checked by isnan alone.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << got;
    } else {
        // EXPECT_EQ treats 0 and -0.0 as equal, so the sign bit is compared separately; without
        // that check the "-0" case would pass even if it returned +0.
        EXPECT_EQ(got, want);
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

TEST_P(IsoDates, WritesAndReadsToIsoString) {
    // One table drives both directions, so every ms value must be exactly what parse_date_text
    // gives for its text, and vice versa.
    EXPECT_EQ(lumora::wire::detail::iso_date_text(GetParam().ms), GetParam().iso);
    // Years outside 0..9999 use the six-digit signed form. For example, -62167219200000 is -719528
    // days × 86400000 ms, the start of year 0000.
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
    // The NaN case is checked by isnan in the test below, because NaN never compares equal.
    double ms;  // NaN: an invalid date
};

class DateTexts : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(DateTexts, ParseLikeNewDate) {
    const double got = lumora::wire::detail::parse_date_text(GetParam().text);
    if (std::isnan(GetParam().ms)) {
        EXPECT_TRUE(std::isnan(got)) << got;
    } else {
        EXPECT_EQ(got, GetParam().ms);
    }
}

// 2020-01-01 is 18262 days after 1970, or 1577836800000 ms. A +01:00 offset subtracts 3600000,
// giving 1577833200000. Hour 24:00 means the next midnight, +86400000, giving 1577923200000. One
// millisecond past +8.64e15 is out of range and so NaN, as is "-000000", the negative form of year
// zero.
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

// ---- writing -------------------------------------------------------------------

struct WriteCase {
    const char* name;
    // A builder rather than a stored Value, so each test gets a fresh graph that its own Released
    // instance can tear down.
    std::function<Value()> build;
    const char* text;
    // What reading the text gives when it is not the value itself (the
    // format loses invalid dates and non-finite typed array elements).
    std::function<Value()> read_back = nullptr;
};

// gtest uses this overload to describe a parameter, so a failure names the case rather than
// dumping the std::function members.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class Writes : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writes, ExactText) {
    Released value{GetParam().build()};
    // The comparison is against the whole document text, byte for byte, so member order and meta
    // layout are part of what is checked.
    EXPECT_EQ(serialize(value.v), GetParam().text);
}

TEST_P(Writes, TextReadsBackToTheSameGraph) {
    // same_graph compares sharing and cycles as well as contents, so a read that duplicated a
    // shared object would fail here.
    Released value{GetParam().read_back ? GetParam().read_back() : GetParam().build()};
    Released back{deserialize(GetParam().text)};
    EXPECT_TRUE(same_graph(value.v, back.v));
}

// Forwards to Value::object. Per the ValueModel test, a repeated key there keeps one member
// holding the last value.
Value object(std::vector<std::pair<std::string, Value>> members) {
    return Value::object(std::move(members));
}

Value shared_twice(const char* a, const char* b) {
    // The two members hold the same s, and the expected texts below record that sharing as a
    // referentialEqualities group.
    const Value s = object({});
    return object({{a, s}, {b, s}});
}

// The layout is shown by the expected texts. "json" holds plain JSON. "meta.values" is a bare
// annotation array for the root, or else an object keyed by dotted paths. "referentialEqualities"
// maps a representative path to its copies, and a root cycle is written as an array whose first
// element lists the paths equal to the root.
const WriteCase kWriteCases[] = {
    {"plain_number", [] { return Value(1); }, R"({"json":1})"},
    {"null", [] { return Value(nullptr); }, R"({"json":null})"},
    {"boolean", [] { return Value(false); }, R"({"json":false})"},
    {"undefined", [] { return Value(); }, R"({"json":null,"meta":{"values":["undefined"]}})"},
    {"nan", [] { return Value(kNaN); }, R"({"json":"NaN","meta":{"values":["number"]}})"},
    {"infinity", [] { return Value(kInf); }, R"({"json":"Infinity","meta":{"values":["number"]}})"},
    {"minus_infinity", [] { return Value(-kInf); },
     R"({"json":"-Infinity","meta":{"values":["number"]}})"},
    {"negative_zero", [] { return Value(-0.0); }, R"({"json":"-0","meta":{"values":["number"]}})"},
    {"bigint", [] { return Value::bigint("-0012345678901234567890"); },
     R"({"json":"-12345678901234567890","meta":{"values":["bigint"]}})"},
    {"date", [] { return Value::date(0); },
     R"({"json":"1970-01-01T00:00:00.000Z","meta":{"values":["Date"]}})"},
    {"regexp", [] { return Value::regexp("a.b\\/c", "ig"); },
     R"({"json":"/a.b\\/c/gi","meta":{"values":["regexp"]}})"},
    {"url", [] { return Value::url("https://example.com/a?b=1#c"); },
     R"({"json":"https://example.com/a?b=1#c","meta":{"values":["URL"]}})"},
    {"error", [] { return Value::error("TypeError", "bad \"x\""); },
     R"({"json":{"name":"TypeError","message":"bad \"x\""},"meta":{"values":["Error"]}})"},
    {"uint8_array",
     [] {
         // The elements are written as a plain array, and the element type travels in the
         // ["typed-array", name] annotation.
         return Value::typed_array("Uint8Array", {1, 2, 255});
     },
     R"({"json":[1,2,255],"meta":{"values":[["typed-array","Uint8Array"]]}})"},
    {"a_undefined_b_epoch",
     [] {
         // Sibling annotations each get their own path key, in member order.
         return object({{"a", Value()}, {"b", Value::date(0)}});
     },
     R"({"json":{"a":null,"b":"1970-01-01T00:00:00.000Z"},"meta":{"values":{"a":["undefined"],"b":["Date"]}}})"},
    {"nested_date_is_lifted",
     [] {
         // The Date two levels down is annotated under the flat path "a.b" rather than in a nested
         // meta object.
         return object({{"a", object({{"b", Value::date(0)}})}});
     },
     R"({"json":{"a":{"b":"1970-01-01T00:00:00.000Z"}},"meta":{"values":{"a.b":["Date"]}}})"},
    {"map_with_date_key",
     [] {
         // A map is written as an array of [key, value] pairs, and its annotation becomes ["map",
         // inner]. In the inner path "0.0", entry 0 comes first and then slot 0, the key; slot 1
         // would be the value.
         return Value::map({{Value::date(0), Value("epoch")}});
     },
     R"({"json":[["1970-01-01T00:00:00.000Z","epoch"]],"meta":{"values":["map",{"0.0":["Date"]}]}})"},
    {"set_never_holds_negative_zero",
     [] {
         // -0 directly in the set is stored as 0 and needs no annotation, but the -0 inside the
         // array at element 1 keeps its "-0" text, annotated at "1.0".
         return Value::set({-0.0, Value::array({-0.0})});
     },
     R"({"json":[0,["-0"]],"meta":{"values":["set",{"1.0":["number"]}]}})"},
    {"set_with_inner",
     [] {
         // Inside a set, the inner path is just the element index.
         return Value::set({Value::date(0), 1});
     },
     R"({"json":["1970-01-01T00:00:00.000Z",1],"meta":{"values":["set",{"0":["Date"]}]}})"},
    {"set_of_map_in_object",
     [] {
         // Three levels: member s is a set, its element 0 is a map, and that map's entry 0 value
         // (slot 1) is undefined.
         return object({{"s", Value::set({Value::map({{Value(1), Value()}})})}});
     },
     R"({"json":{"s":[[[1,null]]]},"meta":{"values":{"s":["set",{"0":["map",{"0.1":["undefined"]}]}]}}})"},
    // "1" is an array index and enumerates before "0.0", whatever the walk order.
    {"index_keys_first_in_inner",
     [] {
         // Both undefined leaves are annotated.
         return Value::array({Value::array({Value()}), Value()});
     },
     R"({"json":[[null],null],"meta":{"values":{"1":["undefined"],"0.0":["undefined"]}}})"},
    {"integer_keys",
     [] {
         // "1" and "2" are array indices, so they are written first in ascending order, and "b"
         // then "a" follow in insertion order, as JavaScript enumerates object keys.
         return object({{"b", 1}, {"2", "two"}, {"a", Value::array({Value()})}, {"1", "one"}});
     },
     R"({"json":{"1":"one","2":"two","b":1,"a":[null]},"meta":{"values":{"a.0":["undefined"]}}})"},
    // Only canonical indices up to 2^32 - 2 move to the front.
    {"non_index_keys_keep_order",
     [] {
         // "01" is not canonical, 4294967295 is 2^32 - 1 (one past the largest index), and "-1" is
         // negative, so only "4294967294" moves ahead of "b".
         return object({{"b", 1}, {"01", 2}, {"4294967295", 3}, {"4294967294", 4}, {"-1", 5}});
     },
     R"({"json":{"4294967294":4,"b":1,"01":2,"4294967295":3,"-1":5}})"},
    // Lifted prefixes escape their dots; a transformed child's own key does not.
    {"dotted_keys",
     [] {
         // The path "a\.b.c" escapes the dot that belongs inside the key "a.b". The key x\y keeps
         // its single backslash in the path, because it is the transformed value's own key.
         return object({{"a.b", object({{"c", Value::date(0)}})}, {"x\\y", Value()}});
     },
     R"({"json":{"a.b":{"c":"1970-01-01T00:00:00.000Z"},"x\\y":null},"meta":{"values":{"a\\.b.c":["Date"],"x\\y":["undefined"]}}})"},
    {"dotted_key_of_array",
     [] {
         // The escaped prefix continues with the array index: "a\.b.0".
         return object({{"a.b", Value::array({Value()})}});
     },
     R"({"json":{"a.b":[null]},"meta":{"values":{"a\\.b.0":["undefined"]}}})"},
    {"invalid_date_is_null",
     [] {
         // An invalid date is written as a bare null with no annotation, so the text cannot say it
         // was a Date.
         return object({{"d", Value::date(kNaN)}});
     },
     R"({"json":{"d":null}})",
     [] {
         // Hence reading gives a plain null member in its place.
         return object({{"d", nullptr}});
     }},
    // null stored into a Float64Array is 0.
    {"float_array_non_finite",
     [] {
         // Infinity has no JSON text, so the element is written as null while the annotation still
         // says Float64Array.
         return Value::typed_array("Float64Array", {kInf, 1.5, -2});
     },
     R"({"json":[null,1.5,-2],"meta":{"values":[["typed-array","Float64Array"]]}})",
     [] {
         // Reading stores that null into a Float64Array as 0, so the round-trip expectation
         // differs from the built value.
         return Value::typed_array("Float64Array", {0, 1.5, -2});
     }},
    {"shared",
     [] {
         const Value s = object({{"n", 1}});
         // s is reached at "x" (one step) and at "y.z" (two steps); the shorter path "x"
         // represents, and "y.z" is listed as its copy.
         return object({{"x", s}, {"y", object({{"z", s}})}});
     },
     R"({"json":{"x":{"n":1},"y":{"z":{"n":1}}},"meta":{"referentialEqualities":{"x":["y.z"]}}})"},
    {"shortest_path_represents",
     [] {
         const Value s = object({});
         // "w" is met after "x.y.z" in the walk but is shorter, so the representative is the
         // shortest path, not the first one met.
         return object({{"x", object({{"y", object({{"z", s}})}})}, {"w", s}});
     },
     R"({"json":{"x":{"y":{"z":{}}},"w":{}},"meta":{"referentialEqualities":{"w":["x.y.z"]}}})"},
    {"ties_in_walk_order",
     [] {
         const Value s = object({});
         // All three paths have one step, and the tie goes to the first in walk order, "a".
         return object({{"a", s}, {"b", s}, {"c", s}});
     },
     R"({"json":{"a":{},"b":{},"c":{}},"meta":{"referentialEqualities":{"a":["b","c"]}}})"},
    // s1 is met first (at 0.p) but its representative "0.p" is not an index,
    // so s2's representative "1" enumerates first.
    {"equality_keys_index_first",
     [] {
         const Value s1 = object({});
         const Value s2 = Value::array();
         // s2 is reached at "0.q" and at "1"; the shorter "1" represents it.
         return Value::array({object({{"p", s1}, {"q", s2}}), s2, object({{"x", s1}})});
     },
     R"({"json":[{"p":{},"q":[]},[],{"x":{}}],"meta":{"referentialEqualities":{"1":["0.q"],"0.p":["2.x"]}}})"},
    {"shared_keeps_its_annotations",
     [] {
         const Value s = object({{"d", Value::date(0)}});
         // Each copy's contents are still written in full, so the Date annotation appears under
         // both "x.d" and "y.d".
         return object({{"x", s}, {"y", s}});
     },
     R"({"json":{"x":{"d":"1970-01-01T00:00:00.000Z"},"y":{"d":"1970-01-01T00:00:00.000Z"}},"meta":{"values":{"x.d":["Date"],"y.d":["Date"]},"referentialEqualities":{"x":["y"]}}})"},
    {"shared_into_map_value",
     [] {
         const Value s = object({});
         // A map value's path ends with entry index and slot 1: "m.0.1".
         return object({{"t", s}, {"m", Value::map({{Value("k"), s}})}});
     },
     R"({"json":{"t":{},"m":[["k",{}]]},"meta":{"values":{"m":["map"]},"referentialEqualities":{"t":["m.0.1"]}}})"},
    {"shared_map_key",
     [] {
         const Value k = object({});
         // A map key's path ends with slot 0: "m.0.0".
         return object({{"a", k}, {"m", Value::map({{k, Value(1)}})}});
     },
     R"({"json":{"a":{},"m":[[{},1]]},"meta":{"values":{"m":["map"]},"referentialEqualities":{"a":["m.0.0"]}}})"},
    {"shared_set_element",
     [] {
         const Value s = object({});
         // A set element's path is its position in the written array, "b.1".
         return object({{"a", s}, {"b", Value::set({2, s})}});
     },
     R"({"json":{"a":{},"b":[2,{}]},"meta":{"values":{"b":["set"]},"referentialEqualities":{"a":["b.1"]}}})"},
    {"self_cycle",
     [] {
         Value o = object({{"name", "loop"}});
         // o holds itself, so the member is written as null, and the root group [["self"]]
         // restores it.
         o.set_member("self", o);
         return o;
     },
     R"({"json":{"name":"loop","self":null},"meta":{"referentialEqualities":[["self"]]}})"},
    {"root_array_cycle",
     [] {
         Value a = Value::array({1});
         // The array now holds itself at index 1.
         a.items().push_back(a);
         return a;
     },
     R"({"json":[1,null],"meta":{"referentialEqualities":[["1"]]}})"},
    {"root_cycle_and_shared",
     [] {
         Value o = shared_twice("a", "b");
         // The root group comes first in the array, followed by the object of ordinary groups.
         o.set_member("self", o);
         return o;
     },
     R"({"json":{"a":{},"b":{},"self":null},"meta":{"referentialEqualities":[["self"],{"a":["b"]}]}})"},
    {"map_holding_itself",
     [] {
         Value m = Value::map();
         // The map holds itself as the value of entry 0, slot 1, and it still carries its "map"
         // annotation.
         m.entries().emplace_back(Value("self"), m);
         return m;
     },
     R"({"json":[["self",null]],"meta":{"values":["map"],"referentialEqualities":[["0.1"]]}})"},
    {"mutual_cycle",
     [] {
         Value a = object({});
         Value b = object({{"a", a}});
         a.set_member("b", b);
         // b's member a refers back to an ancestor, so it is cut to null at "a.b.a" and recorded
         // as a copy of "a" in an ordinary group, since a is not the root.
         return object({{"a", a}});
     },
     R"({"json":{"a":{"b":{"a":null}}},"meta":{"referentialEqualities":{"a":["a.b.a"]}}})"},
    // Both members of the set are ancestors, so both are cut to null; reading
    // must not collapse the two nulls into one member.
    {"set_of_two_ancestors",
     [] {
         Value r = object({});
         Value a = object({});
         a.set_member("s", Value::set({r, a}));
         r.set_member("a", a);
         // The slot a.s.0 holds the root, so it joins the root group, while the slot a.s.1 holds a
         // and is listed under "a".
         return r;
     },
     R"({"json":{"a":{"s":[null,null]}},"meta":{"values":{"a.s":["set"]},"referentialEqualities":[["a.s.0"],{"a":["a.s.1"]}]}})"},
    // The map is met first under a.deep, where its key `a` is an ancestor and
    // cut to null, and kept at the shorter path b, where the same text is
    // written again. Both null keys must survive at b too.
    {"shared_map_holding_an_ancestor",
     [] {
         Value a = object({});
         const Value m = Value::map({{Value(nullptr), Value(1)}, {a, Value(2)}});
         a.set_member("deep", m);
         // "b" is shorter than "a.deep", so b represents the map and "a.deep" becomes its copy,
         // while "a.deep.1.0" is a copy of "a".
         return object({{"a", a}, {"b", m}});
     },
     R"({"json":{"a":{"deep":[[null,1],[null,2]]},"b":[[null,1],[null,2]]},"meta":{"values":{"a.deep":["map"],"b":["map"]},"referentialEqualities":{"a":["a.deep.1.0"],"b":["a.deep"]}}})"},
    // JavaScript records NaN and big integers in the same Map as objects, and
    // a Map holds one NaN key and one key per big integer value.
    {"nan_twice",
     [] {
         // The second NaN is recorded as a copy of the first: "0" represents and "1" follows.
         return Value::array({kNaN, kNaN});
     },
     R"({"json":["NaN","NaN"],"meta":{"values":{"0":["number"],"1":["number"]},"referentialEqualities":{"0":["1"]}}})"},
    {"same_bigint_twice",
     [] {
         // Two bigints with the same value are treated as one shared value and grouped, just like
         // the NaNs above.
         return object({{"a", Value::bigint("5")}, {"b", Value::bigint("5")}});
     },
     R"({"json":{"a":"5","b":"5"},"meta":{"values":{"a":["bigint"],"b":["bigint"]},"referentialEqualities":{"a":["b"]}}})"},
};

INSTANTIATE_TEST_SUITE_P(Table, Writes, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StringCase {
    const char* name;
    std::string text;
    // The text is compared exactly as JSON.stringify would write it.
    std::string json;  // as JSON.stringify writes it
};

class WritesStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(WritesStrings, EscapesLikeJsonStringify) {
    EXPECT_EQ(serialize(Value(GetParam().text)), "{\"json\":" + GetParam().json + "}");
}

INSTANTIATE_TEST_SUITE_P(
    Table, WritesStrings,
    ::testing::Values(
        StringCase{"plain", "plain", "\"plain\""},
        StringCase{"quote_backslash_slash", "a\"b\\c/d", R"("a\"b\\c/d")"},
        StringCase{"short_escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        StringCase{"other_controls", std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        StringCase{"delete_is_raw", "\x7f", "\"\x7f\""},
        StringCase{"non_ascii_raw", "万特利 ✓ 😀", "\"万特利 ✓ 😀\""},
        StringCase{"line_separators_raw", "\xE2\x80\xA8\xE2\x80\xA9",
                   "\"\xE2\x80\xA8\xE2\x80\xA9\""},
        StringCase{"lone_high_surrogate", "a\xED\xA0\x80", R"("a\ud800")"},
        StringCase{"lone_low_surrogate", "\xED\xBF\xBFz", R"("\udfffz")"},
        StringCase{"surrogate_pair_joined", "\xED\xA0\xBD\xED\xB8\x80", "\"\xF0\x9F\x98\x80\""},
        StringCase{"invalid_byte",
                   "a\xFF"
                   "b",
                   "\"a\xEF\xBF\xBD"
                   "b\""},
        StringCase{"truncated_sequence", "\xE4\xB8", "\"\xEF\xBF\xBD\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Writing, PrototypeMembersAreRefused) {
    // Each name is tried one level down, so the check is not limited to the root's own members.
    for (const char* name : {"__proto__", "constructor", "prototype"}) {
        const Value v = object({{"ok", 1}, {"inner", object({{name, 1}})}});
        const std::string message = format_error_of([&] { serialize(v); });
        // Only substrings are checked, so the rest of the message wording can vary.
        EXPECT_NE(message.find(std::string("Detected property ") + name), std::string::npos)
            << message;
        EXPECT_NE(message.find("prototype pollution risk"), std::string::npos) << message;
    }
}

TEST(Writing, MapKeysAndSetElementsAreNotMemberNames) {
    // Maps and sets are written as arrays, so a "__proto__" there is data.
    const Value v = Value::map({{Value("__proto__"), Value::set({"constructor"})}});
    // The strings appear only as array elements in the output, so no member named __proto__ or
    // constructor is ever written.
    EXPECT_EQ(
        serialize(v),
        R"({"json":[["__proto__",["constructor"]]],"meta":{"values":["map",{"0.1":["set"]}]}})");
}

TEST(Writing, EqualButDistinctObjectsAreNotShared) {
    // Two equal but distinct objects are not a shared reference.
    const Value v = object({{"a", object({{"n", 1}})}, {"b", object({{"n", 1}})}});
    // Sharing is decided by identity, not by equal contents, so no referentialEqualities are
    // written.
    EXPECT_EQ(serialize(v), R"({"json":{"a":{"n":1},"b":{"n":1}}})");
}

TEST(Writing, DuplicateMembersBehaveLikeAssignment) {
    Value v = object({});
    // members() gives direct access to the member list, so unlike Value::object, duplicate names
    // can be pushed here.
    v.members().emplace_back("a", 1);
    v.members().emplace_back("b", 2);
    v.members().emplace_back("a", Value());  // a later assignment keeps a's place
    // The second "a" is written at the first a's place, with its later value undefined, so "a"
    // precedes "b" and carries the annotation.
    EXPECT_EQ(serialize(v), R"({"json":{"a":null,"b":2},"meta":{"values":{"a":["undefined"]}}})");
}

// ---- reading -------------------------------------------------------------------

struct ReadCase {
    const char* name;
    const char* text;
    // A builder, so each run compares against a freshly built graph that Released tears down.
    std::function<Value()> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class Reads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reads, RestoresLikeThePage) {
    Released got{deserialize(GetParam().text)};
    Released want{GetParam().expected()};
    // The document text is streamed on failure, so the failing input is visible.
    EXPECT_TRUE(same_graph(got.v, want.v)) << GetParam().text;
}

const ReadCase kReadCases[] = {
    // JSON.parse: the last duplicate wins but keeps the first place.
    {"duplicate_keys", R"({"json":{"a":1,"b":2,"a":3}})",
     [] {
         // The expected object lists "a" first, matching JSON.parse.
         return object({{"a", 3}, {"b", 2}});
     }},
    {"escapes", R"({"json":"\u0041\/\ud83d\ude00\ud800x"})",
     [] { return Value("A/\xF0\x9F\x98\x80\xED\xA0\x80x"); }},
    {"invalid_utf8_replaced", "{\"json\":\"a\xC3(\"}", [] { return Value("a\xEF\xBF\xBD("); }},
    {"number_limits", R"({"json":[1e400,-1e400,1e-400,-0]})",
     [] {
         // 1e400 overflows to Infinity, 1e-400 underflows to 0, and plain -0 reads as negative
         // zero. same_graph tells 0 from -0, so the sign is checked.
         return Value::array({kInf, -kInf, 0.0, -0.0});
     }},
    {"member_named_proto_is_data", R"({"json":{"__proto__":{"x":1}}})",
     [] {
         // In "json", __proto__ is an ordinary member name; only meta paths refuse it, as the
         // Rejects table shows.
         return object({{"__proto__", object({{"x", 1}})}});
     }},
    {"number_names",
     R"({"json":["NaN","Infinity","-Infinity","-0"," 12 ","0x10"],"meta":{"values":{"0":["number"],"1":["number"],"2":["number"],"3":["number"],"4":["number"],"5":["number"]}}})",
     [] {
         // The "number" annotation applies Number(text): " 12 " gives 12 and "0x10" gives 16, as
         // in the JsStringToNumber table.
         return Value::array({kNaN, kInf, -kInf, -0.0, 12, 16});
     }},
    // new Date(text): text that is no date gives an invalid date.
    {"date_forms",
     R"({"json":["2000-02-29T12:34:56.789Z","not a date"],"meta":{"values":{"0":["Date"],"1":["Date"]}}})",
     [] {
         // 951827696789 is the same millisecond count the IsoDates table pairs with that text.
         return Value::array({Value::date(951827696789), Value::date(kNaN)});
     }},
    // BigInt(text) ignores surrounding white space; "" is 0n.
    {"bigint_forms",
     R"({"json":[" 007 ","-0","","+5"],"meta":{"values":{"0":["bigint"],"1":["bigint"],"2":["bigint"],"3":["bigint"]}}})",
     [] {
         // Leading zeros go, and "-0" becomes plain 0 because a big integer has no negative zero.
         return Value::array(
             {Value::bigint("7"), Value::bigint("0"), Value::bigint("0"), Value::bigint("5")});
     }},
    // The body is everything between the first character and the last '/'.
    {"regexp_forms",
     R"({"json":["/a/b/gi","//","/x/"],"meta":{"values":{"0":["regexp"],"1":["regexp"],"2":["regexp"]}}})",
     [] {
         // "/a/b/gi" splits at its last slash into body "a/b" and flags "gi". An empty body "//"
         // becomes "(?:)", the same text Value::regexp gives for an empty pattern.
         return Value::array(
             {Value::regexp("a/b", "gi"), Value::regexp("(?:)", ""), Value::regexp("x", "")});
     }},
    // new Error(String(message)), name = String(name).
    {"error_parts_as_strings",
     R"({"json":[{"name":"RangeError","message":"x"},{},{"name":5,"message":["a",null,"b"]}],"meta":{"values":{"0":["Error"],"1":["Error"],"2":["Error"]}}})",
     [] {
         // A missing name and message each become "undefined", the number 5 becomes "5", and the
         // array ["a", null, "b"] joins as "a,,b", since null converts to an empty string.
         return Value::array({Value::error("RangeError", "x"),
                              Value::error("undefined", "undefined"), Value::error("5", "a,,b")});
     }},
    // new Set / new Map collapse equal elements and keys (the last value wins).
    {"set_collapses_equal_elements", R"({"json":[1,1,"1",null,null],"meta":{"values":["set"]}})",
     [] {
         // 1 and "1" stay distinct, while the repeated 1 and the repeated null each collapse to
         // one element in first-seen order.
         return Value::set({1, "1", nullptr});
     }},
    {"map_collapses_equal_keys", R"({"json":[[1,"a"],[2,"x"],[1,"b"]],"meta":{"values":["map"]}})",
     [] {
         // Key 1 keeps its first position but takes the later value "b".
         return Value::map({{Value(1), Value("b")}, {Value(2), Value("x")}});
     }},
    // Storing into a typed array wraps integers modulo 2^n, clamps and rounds
    // half to even for Uint8Clamped, rounds to single precision for Float32.
    {"typed_array_storage",
     R"({"json":{"u8":[256,-1,1.5,null,"7"],"c8":[300,-5,1.5,2.5,0.5],"i8":[128,-129,255],"f32":[0.1],"f64":[null]},"meta":{"values":{"u8":[["typed-array","Uint8Array"]],"c8":[["typed-array","Uint8ClampedArray"]],"i8":[["typed-array","Int8Array"]],"f32":[["typed-array","Float32Array"]],"f64":[["typed-array","Float64Array"]]}}})",
     [] {
         // u8: 256 wraps to 0, -1 to 255, 1.5 truncates to 1, null is 0, and "7" is 7. c8: 300
         // clamps to 255, -5 to 0, 1.5 rounds to 2, 2.5 to 2 and 0.5 to 0. i8: 128 becomes -128,
         // -129 becomes 127, and 255 becomes -1. f32: 0.1 becomes its nearest single-precision
         // value.
         return object({
             {"u8", Value::typed_array("Uint8Array", {0, 255, 1, 0, 7})},
             {"c8", Value::typed_array("Uint8ClampedArray", {255, 0, 2, 2, 0})},
             {"i8", Value::typed_array("Int8Array", {-128, 127, -1})},
             {"f32", Value::typed_array("Float32Array", {0.100000001490116119384765625})},
             {"f64", Value::typed_array("Float64Array", {0})},
         });
     }},
    // Set and Map hold -0 as +0, which then equals the other 0.
    {"negative_zero_in_set_and_map_key",
     R"({"json":[["-0",0],[["-0","a"],[0,"b"]]],"meta":{"values":{"0":["set",{"0":["number"]}],"1":["map",{"0.0":["number"]}]}}})",
     [] {
         // In the set, "-0" and 0 become one element; in the map, the keys -0 and 0 merge and keep
         // the later value "b".
         return Value::array({Value::set({0.0}), Value::map({{Value(0.0), Value("b")}})});
     }},
    // A set's members are restored before the set is built.
    {"children_before_container",
     R"({"json":[["1970-01-01T00:00:00.000Z"]],"meta":{"values":["set",{"0":["set",{"0":["Date"]}]}]}})",
     [] { return Value::set({Value::set({Value::date(0)})}); }},
    {"backslash_key", R"({"json":{"x\\y":null},"meta":{"values":{"x\\y":["undefined"]}}})",
     [] {
         // The backslash is part of the key, not an escape in the path.
         return object({{"x\\y", Value()}});
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, Reads, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reading, EqualityMapRestoresSharingAndCycles) {
    Released v{deserialize(
        R"({"json":{"a":{"n":1},"b":[{"n":1}],"c":null},"meta":{"referentialEqualities":[["c"],{"a":["b.0"]}]}})")};
    // Each check uses ASSERT so that the pointer reads below never run on a missing member.
    ASSERT_TRUE(v.v.is(Kind::Object));
    const Value* a = v.v.find("a");
    const Value* b = v.v.find("b");
    const Value* c = v.v.find("c");
    ASSERT_TRUE(a && b && c);
    // The group {"a":["b.0"]} makes the array's element 0 the very object at "a".
    EXPECT_EQ(a->identity(), b->items().at(0).identity());
    // The root group [["c"]] replaces the null at "c" with the root itself.
    EXPECT_EQ(c->identity(), v.v.identity());
}

TEST(Reading, SharedSetElementStaysInPlace) {
    Released v{deserialize(
        R"({"json":{"a":{},"b":[2,{},3]},"meta":{"values":{"b":["set"]},"referentialEqualities":{"a":["b.1"]}}})")};
    const auto& items = v.v.find("b")->items();
    ASSERT_EQ(items.size(), 3u);
    // The shared object replaces the set's middle element in place rather than being appended, so
    // the order 2, {}, 3 survives.
    EXPECT_EQ(items[1].identity(), v.v.find("a")->identity());
    EXPECT_EQ(items[2].as_number(), 3);
}

// ---- round trips -----------------------------------------------------------------

struct RoundTripCase {
    const char* name;
    std::function<Value()> build;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrips : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrips, SameGraphAndSameText) {
    Released value{GetParam().build()};
    const std::string text = serialize(value.v);
    Released back{deserialize(text)};
    EXPECT_TRUE(same_graph(value.v, back.v)) << text;
    // Writing the read-back graph must give identical text, which checks that reading restores
    // everything writing depends on, order included.
    EXPECT_EQ(serialize(back.v), text);
}

Value nested_arrays(int depth) {
    Value v = Value::array();
    // Each pass wraps the previous value in a new single-element array, so depth 0 is an empty
    // array and depth n has n + 1 arrays.
    for (int i = 0; i < depth; ++i) v = Value::array({v});
    return v;
}

const RoundTripCase kRoundTrips[] = {
    {"every_kind",
     [] {
         // One member per kind of value the format annotates, plus plain values and empty
         // containers, so every transformation is written and read back in one document.
         return object({
             {"u", Value()},
             {"n", nullptr},
             {"t", true},
             {"x", 2.5},
             {"nan", kNaN},
             {"inf", kInf},
             {"ninf", -kInf},
             {"nz", -0.0},
             {"big", Value::bigint("-98765432109876543210")},
             {"s", "万 \"\\\n"},
             {"d", Value::date(-1)},
             {"re", Value::regexp("^a+$", "mu")},
             {"e", Value::error("SyntaxError", "oops")},
             {"url", Value::url("https://x.test/?q=1")},
             {"i8", Value::typed_array("Int8Array", {-128, 0, 127})},
             {"u16", Value::typed_array("Uint16Array", {0, 65535})},
             {"i32", Value::typed_array("Int32Array", {-2147483648.0, 2147483647})},
             {"u32", Value::typed_array("Uint32Array", {4294967295.0})},
             {"f32", Value::typed_array("Float32Array", {0.5, -1.25})},
             {"c8", Value::typed_array("Uint8ClampedArray", {0, 255})},
             {"arr", Value::array({1, Value(), Value::array()})},
             {"set", Value::set({1, "1", Value::date(1), Value::set()})},
             {"map",
              Value::map({{Value::date(0), Value::map()}, {object({}), Value::set({Value()})}})},
             {"empty", object({})},
         });
     }},
    {"shared_everywhere",
     [] {
         const Value s = object({{"d", Value::date(7)}});
         // s appears as a member, twice in an array, in a set, and as both the key and the value
         // of one map entry, so every container kind must record the sharing.
         return object({{"a", s},
                        {"list", Value::array({s, s})},
                        {"set", Value::set({s})},
                        {"map", Value::map({{s, s}})}});
     }},
    {"cycle_through_set",
     [] {
         Value s = Value::set();
         Value o = object({{"s", s}});
         // The cycle closes through the set's element list rather than through an object member.
         s.items().push_back(o);
         return o;
     }},
    {"cycle_through_map_key",
     [] {
         Value o = object({});
         // The map's only key is the object that owns the map.
         o.set_member("m", Value::map({{o, Value("me")}}));
         return o;
     }},
    {"two_cycles",
     [] {
         Value a = object({});
         a.set_member("self", a);
         Value b = Value::array();
         b.items().push_back(b);
         // b holds itself and also a, which holds itself, so two separate cycles meet in one
         // document.
         b.items().push_back(a);
         return object({{"a", a}, {"b", b}});
     }},
    {"dag_inside_set",
     [] {
         const Value leaf = Value::array({Value()});
         const Value mid = object({{"l", leaf}, {"m", leaf}});
         // leaf is shared inside mid, and mid is shared between a set element and a member of
         // another set element.
         return Value::set({mid, object({{"again", mid}})});
     }},
    {"integer_and_dotted_keys",
     [] {
         return object(
             {{"z", 1}, {"10", Value()}, {"9", 2}, {"a.b", object({{"0", Value::bigint("1")}})}});
     }},
    {"deep_but_allowed", [] { return nested_arrays(500); }},
    {"map_keys_that_are_ancestors",
     [] {
         Value r = object({});
         Value m = Value::map();
         m.entries().emplace_back(r, 1);
         // The map's first key is the root, and its second key is the map itself.
         m.entries().emplace_back(m, 2);
         r.set_member("m", m);
         return r;
     }},
    // t is written first (index keys first) but its second place lies inside
    // the first copy of s, whose representative is the later, shorter "b".
    {"shared_inside_a_replaced_copy",
     [] {
         const Value t = object({});
         const Value s = object({{"inner", t}});
         // The "7" member is written first among the members, yet resolving it requires the "b"
         // representative.
         return object({{"a", object({{"deep", s}})}, {"b", s}, {"7", t}});
     }},
    {"catalogue_like",
     [] {
         std::vector<Value> items;
         for (int i = 0; i < 50; ++i) {
             items.push_back(object({{"id", i},
                                     {"at", Value::date(1700000000000.0 + i)},
                                     {"stock", i % 3 ? Value(i) : Value()}}));
         }
         return object({{"items", Value::array(std::move(items))}});
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, RoundTrips, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- rejections ----------------------------------------------------------------

struct RejectCase {
    const char* name;
    const char* text;
    // The whole what() text, compared exactly.
    const char* message;  // exact what()
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class Rejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(Rejects, WithTheFormatsMessage) {
    EXPECT_EQ(format_error_of([] { deserialize(GetParam().text); }), GetParam().message);
}

// Forbidden names are caught in values paths, in equality copies, in representative keys and in
// the root group. An unknown annotation is shown the way JavaScript's String() would show it:
// ["foo","bar"] as "foo,bar" and {} as "[object Object]". The last case reports the inner
// annotation, so children are checked before their parent.
const RejectCase kRejects[] = {
    {"proto_in_values", R"({"json":{},"meta":{"values":{"__proto__":["undefined"]}}})",
     "__proto__ is not allowed as a property"},
    {"prototype_in_values", R"({"json":{"a":{}},"meta":{"values":{"a.prototype":["undefined"]}}})",
     "prototype is not allowed as a property"},
    {"constructor_in_values", R"({"json":{"a":{}},"meta":{"values":{"a.constructor":["Date"]}}})",
     "constructor is not allowed as a property"},
    {"constructor_in_equalities",
     R"({"json":{"a":{}},"meta":{"referentialEqualities":{"a":["constructor"]}}})",
     "constructor is not allowed as a property"},
    {"proto_representative",
     R"({"json":{"a":{}},"meta":{"referentialEqualities":{"__proto__":["a"]}}})",
     "__proto__ is not allowed as a property"},
    {"proto_in_root_equalities",
     R"({"json":{},"meta":{"referentialEqualities":[["x.__proto__"]]}})",
     "__proto__ is not allowed as a property"},
    // __proto__ is looked for first, then prototype, then constructor.
    {"proto_checked_first",
     R"({"json":{},"meta":{"values":{"constructor.prototype.__proto__":["Date"]}}})",
     "__proto__ is not allowed as a property"},
    {"unknown_name", R"({"json":1,"meta":{"values":["nope"]}})", "Unknown transformation: nope"},
    {"unknown_pair", R"({"json":1,"meta":{"values":[["foo","bar"]]}})",
     "Unknown transformation: foo,bar"},
    {"unknown_number", R"({"json":1,"meta":{"values":[5]}})", "Unknown transformation: 5"},
    {"unknown_object", R"({"json":1,"meta":{"values":[{}]}})",
     "Unknown transformation: [object Object]"},
    {"unknown_symbol", R"({"json":"s","meta":{"values":[["symbol","s"]]}})",
     "Trying to deserialize unknown symbol"},
    {"unknown_custom", R"({"json":1,"meta":{"values":[["custom","decimal"]]}})",
     "Trying to deserialize unknown custom value"},
    {"unknown_typed_array", R"({"json":[1],"meta":{"values":[["typed-array","BigInt64Array"]]}})",
     "Trying to deserialize unknown typed array"},
    {"child_fails_before_parent", R"({"json":[1],"meta":{"values":["nope",{"0":["worse"]}]}})",
     "Unknown transformation: worse"},
};

INSTANTIATE_TEST_SUITE_P(Table, Rejects, ::testing::ValuesIn(kRejects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rejecting, UnknownClassNamesTheClass) {
    const std::string message = format_error_of(
        [] { deserialize(R"({"json":{},"meta":{"values":[["class","Money"]]}})"); });
    // rfind at position 0 checks only the prefix; the rest of the message is left open apart from
    // naming the class.
    EXPECT_EQ(message.rfind("Trying to deserialize unknown class", 0), 0u) << message;
    EXPECT_NE(message.find("Money"), std::string::npos) << message;
}

// ---- hostile input ---------------------------------------------------------------

std::string nested(const std::string& open, const std::string& close, int depth) {
    std::string s;
    // With "{\"a\":" (five characters) as the opening, inserting a value at depth * 5 puts it
    // between the last opening and the first closing, so the text stays valid JSON.
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

class Garbage : public ::testing::TestWithParam<std::string> {};

// The throw must be FormatError itself; any other exception fails the case.
TEST_P(Garbage, IsAFormatError) { EXPECT_THROW(deserialize(GetParam()), FormatError); }

// Covered inputs: text that is not JSON, or JSON whose top level is not an object, wrongly typed
// meta parts, paths that lead nowhere, annotations whose value cannot be converted, and nesting of
// 600, above the 500 that the round-trip table accepts. The last case puts a long annotation name
// ahead of the deep nesting.
INSTANTIATE_TEST_SUITE_P(
    Table, Garbage,
    ::testing::Values(
        // Not JSON, or not a document.
        "", " ", "{", R"({"json":1)", R"({"json":1} x)", R"({'json':1})", R"({"json":01})",
        R"({"json":[1,]})", R"({"json":NaN})", R"({"json":"a\x"})", "{\"json\":\"a\nb\"}",
        R"({"json":"\ud83d\u12")", "\xEF\xBB\xBF{\"json\":1}", "[1,2]", "null", "\"text\"",
        // Wrong types in meta.
        R"({"json":1,"meta":5})", R"({"json":1,"meta":[]})", R"({"json":1,"meta":{"values":5}})",
        R"({"json":1,"meta":{"values":"Date"}})", R"({"json":{},"meta":{"values":{"a":5}}})",
        R"({"json":[1],"meta":{"values":["set",[["Date"]]]}})",
        R"({"json":1,"meta":{"values":[]}})", R"({"json":1,"meta":{"values":["undefined",null]}})",
        R"({"json":1,"meta":{"values":["undefined",{},3]}})",
        R"({"json":{"a":{"b":1}},"meta":{"values":{"a":{"b":["undefined"]}}}})", R"({"meta":{}})",
        R"({"json":{},"meta":{"referentialEqualities":[[],{},{}]}})",
        R"({"json":{},"meta":{"referentialEqualities":[[],null]}})",
        R"({"json":{},"meta":{"referentialEqualities":5}})",
        R"({"json":{},"meta":{"referentialEqualities":[]}})",
        R"({"json":{"a":{}},"meta":{"referentialEqualities":{"a":"b"}}})",
        R"({"json":{"a":{}},"meta":{"referentialEqualities":{"a":[5]}}})",
        R"({"json":{"a":{}},"meta":{"referentialEqualities":[5]}})",
        // Paths into nothing.
        R"({"json":{"a":1},"meta":{"values":{"a.b":["Date"]}}})",
        R"({"json":[1],"meta":{"values":{"5":["Date"]}}})",
        R"({"json":[1],"meta":{"values":{"01":["Date"]}}})",
        R"({"json":{},"meta":{"values":{"missing":["undefined"]}}})",
        R"({"json":5,"meta":{"values":{"a":["undefined"]}}})",
        R"({"json":{"a":{}},"meta":{"referentialEqualities":{"a":["b.c"]}}})",
        R"({"json":{"a":{}},"meta":{"referentialEqualities":{"zz":["a"]}}})",
        R"({"json":1,"meta":{"referentialEqualities":[["a"]]}})",
        R"({"json":[[1,2]],"meta":{"values":["map"],"referentialEqualities":{"0.0":["0"]}}})",
        R"({"json":[[1,2]],"meta":{"values":["map"],"referentialEqualities":{"0.0":["0.2"]}}})",
        // Each representative inside the other's copy.
        R"({"json":{"a":{"x":{}},"b":{"y":{}}},"meta":{"referentialEqualities":{"a.x":["b"],"b.y":["a"]}}})",
        // Annotations on values they cannot restore.
        R"({"json":1,"meta":{"values":["set"]}})", R"({"json":[1],"meta":{"values":["map"]}})",
        R"({"json":"/a/q","meta":{"values":["regexp"]}})",
        R"({"json":"/a/gg","meta":{"values":["regexp"]}})",
        R"({"json":5,"meta":{"values":["regexp"]}})",
        R"({"json":"12x","meta":{"values":["bigint"]}})",
        R"({"json":1.5,"meta":{"values":["bigint"]}})",
        R"({"json":null,"meta":{"values":["bigint"]}})",
        R"({"json":7,"meta":{"values":["bigint"]}})",
        R"({"json":"0x1f","meta":{"values":["bigint"]}})",
        R"({"json":5,"meta":{"values":["Date"]}})", R"({"json":null,"meta":{"values":["number"]}})",
        R"({"json":"not a url","meta":{"values":["URL"]}})",
        R"({"json":"boom","meta":{"values":["Error"]}})",
        R"({"json":{},"meta":{"values":[["typed-array","Uint8Array"]]}})",
        // Nesting beyond the limit, in the value and in the annotations.
        "{\"json\":" + nested("[", "]", 600) + "}",
        "{\"json\":" + nested("{\"a\":", "}", 600).replace(600 * 5, 0, "1") + "}",
        "{\"json\":1,\"meta\":{\"values\":" +
            nested("{\"a\":", "}", 600).replace(600 * 5, 0, "null") + "}}",
        "{\"json\":1,\"meta\":{\"values\":[\"" + std::string(100, 'x') + "\"," +
            nested("[", "]", 600) + "]}}"));

TEST(Hostile, DeepValueIsRefusedOnWriting) {
    const Value v = nested_arrays(600);
    // The same limit applies when writing: 600 levels throws, while 500 round-trips.
    EXPECT_THROW(serialize(v), FormatError);
}

TEST(Hostile, LongChainMadeByEqualitiesNeverCrashes) {
    // [[[]],[[]],...] with each element's inner array replaced by the next
    // element: a chain far deeper than any text could nest.
    constexpr int kLength = 50000;
    std::string text = "{\"json\":[";
    for (int i = 0; i < kLength; ++i) text += i ? ",[[]]" : "[[]]";
    text += "],\"meta\":{\"referentialEqualities\":{";
    for (int i = 1; i < kLength; ++i) {
        if (i > 1) text += ',';
        // Entry i maps "i" to ["i-1.0"], so element i-1's inner slot becomes element i. With three
        // elements, the text is [[[]],[[]],[[]]] with {"1":["0.0"],"2":["1.0"]}.
        text += '"' + std::to_string(i) + "\":[\"" + std::to_string(i - 1) + ".0\"]";
    }
    text += "}}}";
    // Not wrapped in Released, since the chain has no cycle to break.
    Value v = deserialize(text);
    // Element 0 now leads through every other element to the last one's
    // original empty array.
    const Value* link = &v.items()[0];
    int length = 1;
    // The extra ten steps bound the loop if the chain were wrongly cyclic, so a failure shows as a
    // wrong length instead of a hang.
    while (!link->items().empty() && length <= kLength + 10) {
        link = &link->items()[0];
        ++length;
    }
    // Element 0, then elements 1 through kLength - 1, then the last element's empty array: kLength
    // + 1 arrays in all.
    EXPECT_EQ(length, kLength + 1);
    // same_graph must walk the whole chain without overflowing the stack.
    EXPECT_TRUE(same_graph(v, v));
    EXPECT_THROW(serialize(v), FormatError);          // too deep to write
    EXPECT_THROW(to_json(v), std::invalid_argument);  // and to convert
    // Destroying it here must not recurse once per link.
}

TEST(Hostile, LongChainOfRepresentativesInsideCopiesIsRefused) {
    // Group i+1 lists "c<i>" as a copy, and group i's representative lies
    // inside it ("c<i>.x"): resolving group 0 needs group 1, which needs
    // group 2, and so on.
    constexpr int kGroups = 100000;
    std::string text = "{\"json\":{\"d\":{}";
    // Every c<i> holds its own {"x":{}}, and "d" is the first representative.
    for (int i = 0; i <= kGroups; ++i) text += ",\"c" + std::to_string(i) + "\":{\"x\":{}}";
    text += "},\"meta\":{\"referentialEqualities\":{\"c0.x\":[\"d\"]";
    for (int i = 1; i <= kGroups; ++i) {
        // For two groups, the text reads {"c0.x":["d"],"c1.x":["c0"]}: c0 is a copy of c1.x, so
        // resolving c0.x needs c1 first.
        text += ",\"c" + std::to_string(i) + ".x\":[\"c" + std::to_string(i - 1) + "\"]";
    }
    text += "}}}";
    // The depth of this chain is refused with its own message rather than by exhausting the stack.
    EXPECT_EQ(format_error_of([&] { deserialize(text); }),
              "Referential equalities chained too deeply");
}

TEST(Hostile, LongChainBuiltInCodeIsDestroyedWithoutRecursion) {
    // A million levels is far past the writing limit, and the chain's destructor runs at scope
    // end.
    const Value chain = nested_arrays(1'000'000);
    EXPECT_THROW(serialize(chain), FormatError);
}

TEST(Hostile, SharingBombIsCappedWhenWritten) {
    // Thirty levels of two references to the same array: 2^30 leaves.
    Value v = Value::array({1});
    // Each level holds the previous array twice, so the graph stays small while its expanded form
    // has 2^30 leaves.
    for (int i = 0; i < 30; ++i) v = Value::array({v, v});
    // With 1 << 20 (1048576) passed as the second argument, writing must stop with FormatError
    // instead of expanding every copy.
    EXPECT_THROW(serialize(v, 1 << 20), FormatError);
    // same_graph must handle the heavy sharing without expanding it.
    EXPECT_TRUE(same_graph(v, v));
}

TEST(Reading, PathsThroughACopyFollowItsRepresentative) {
    // "b" is a copy of "a", so the path "b.self" ends in a's member: one
    // object that holds itself, whatever order the entries come in.
    for (
        const char* text :
        {R"({"json":{"a":{"self":null},"b":{"self":null}},"meta":{"referentialEqualities":{"b":["b.self"],"a":["b"]}}})",
         R"({"json":{"a":{"self":null},"b":{"self":null}},"meta":{"referentialEqualities":{"a":["b"],"b":["b.self"]}}})"}) {
        // In both orders, a and b must end up as one object whose "self" member is that object.
        Released v{deserialize(text)};
        const Value* a = v.v.find("a");
        ASSERT_EQ(a->identity(), v.v.find("b")->identity()) << text;
        EXPECT_EQ(a->find("self")->identity(), a->identity()) << text;
    }
}

// "m.0.2" names slot 2 of a pair that has only slots 0 and 1, so the second assignment fails after
// the root group has already made a.x the root.
TEST(Hostile, FailingEqualitiesLeaveNoCycles) {
    // The root entry makes a cycle, the next assignment fails: the error
    // must not leave the cycle behind (the fuzz build's leak checker would
    // report it).
    EXPECT_THROW(
        deserialize(
            R"({"json":{"a":{"x":null},"m":[[1,2]]},"meta":{"values":{"m":["map"]},"referentialEqualities":[["a.x"],{"a":["m.0.2"]}]}})"),
        FormatError);
}

// ---- the Value model -----------------------------------------------------------------

TEST(ValueModel, SameGraphSeesSharingAndCycles) {
    const Value s = object({});
    const Value shared = Value::array({s, s});
    const Value separate = Value::array({object({}), object({})});
    // Two references to one object differ from two separate equal objects, in either argument
    // order.
    EXPECT_FALSE(same_graph(shared, separate));
    EXPECT_FALSE(same_graph(separate, shared));
    EXPECT_TRUE(same_graph(separate, Value::array({object({}), object({})})));

    Released cycle{Value::array()};
    cycle.v.items().push_back(cycle.v);
    Released unrolled{Value::array()};
    unrolled.v.items().push_back(Value::array({unrolled.v}));
    // An array that holds itself differs from an array holding a new array that holds the first,
    // though both read the same one level down.
    EXPECT_FALSE(same_graph(cycle.v, unrolled.v));

    EXPECT_TRUE(same_graph(Value(kNaN), Value(kNaN)));
    // NaN matches NaN, but 0 and -0 do not match.
    EXPECT_FALSE(same_graph(Value(0.0), Value(-0.0)));
    // Integer keys are ordered ahead of the others, so both key lists give the same order, while
    // "b","a" and "a","b" differ.
    EXPECT_TRUE(same_graph(object({{"b", 1}, {"1", 2}}), object({{"1", 2}, {"b", 1}})));
    EXPECT_FALSE(same_graph(object({{"b", 1}, {"a", 2}}), object({{"a", 2}, {"b", 1}})));
}

TEST(ValueModel, FactoriesFollowJavaScript) {
    // Leading zeros and the sign of zero are dropped from the bigint text.
    EXPECT_EQ(Value::bigint("-000").as_text(), "0");
    EXPECT_THROW(Value::bigint("1.5"), std::invalid_argument);
    // Flags are stored sorted, so "yig" becomes "giy".
    EXPECT_EQ(Value::regexp("", "yig").flags(), "giy");
    EXPECT_EQ(Value::regexp("", "").as_text(), "(?:)");
    EXPECT_THROW(Value::regexp("a", "x"), std::invalid_argument);
    EXPECT_THROW(Value::typed_array("BigInt64Array", {}), std::invalid_argument);
    // A date keeps whole milliseconds, so 1.9 becomes 1, and anything past 8.64e15 becomes NaN.
    EXPECT_EQ(Value::date(1.9).as_number(), 1);
    EXPECT_TRUE(std::isnan(Value::date(8.64e15 + 1).as_number()));
    // 1 and 1.0 are the same number, so the set keeps two elements: 1 and "1".
    EXPECT_EQ(Value::set({1, 1.0, "1"}).items().size(), 2u);
    EXPECT_EQ(Value::object({{"a", 1}, {"a", 2}}).members().size(), 1u);
    EXPECT_EQ(Value::object({{"a", 1}, {"a", 2}}).find("a")->as_number(), 2);
}

TEST(ValueModel, PlainJson) {
    const auto j = nlohmann::json::parse(R"({"b":[1,2.5,"x",null,true],"a":{"c":-3}})");
    // Plain JSON survives from_json and to_json unchanged.
    const Value v = lumora::wire::from_json(j);
    EXPECT_EQ(lumora::wire::to_json(v), j);
    const Value special = object({{"u", Value()},
                                  {"d", Value::date(0)},
                                  {"big", Value::bigint("123")},
                                  {"nan", kNaN},
                                  {"list", Value::array({Value(), -0.0})}});
    // to_json drops an undefined member, writes the Date as its ISO text and the bigint as a
    // string, and turns NaN, an undefined element and -0 into null, null and 0.
    EXPECT_EQ(lumora::wire::to_json(special),
              nlohmann::json::parse(
                  R"({"d":"1970-01-01T00:00:00.000Z","big":"123","nan":null,"list":[null,0]})"));
    Released cycle{Value::array()};
    cycle.v.items().push_back(cycle.v);
    // A cycle has no plain JSON form, so to_json throws std::invalid_argument rather than
    // FormatError.
    EXPECT_THROW(lumora::wire::to_json(cycle.v), std::invalid_argument);
}

TEST(ValueModel, ReleaseGraphEmptiesEveryReachableContainer) {
    Value a = object({});
    Value b = Value::map();
    // b's single entry has a as its key and b itself as its value, and a then holds b: the graph
    // has cycles through both a map key and a member.
    b.entries().emplace_back(a, b);
    a.set_member("b", b);
    Value root = Value::array({a});
    release_graph(root);
    // a and b, held by the test, come out empty too, so the release reaches containers the test
    // still holds outside the root.
    EXPECT_TRUE(root.items().empty());
    EXPECT_TRUE(a.members().empty());
    EXPECT_TRUE(b.entries().empty());
}

}  // namespace
