// TypedJson writing: the exact text the page writes for each kind of value,
// and that every text reads back to the same graph.
//
// Expected texts are worked out by hand from JavaScript's own rules
// (JSON.stringify, Number.prototype.toString, Date.prototype.toISOString,
// object key enumeration order), not taken from this implementation's output.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wire/typed_json.hpp"
#include "wire/value.hpp"
#include "wire_test_support.hpp"

namespace {

using lumora::wire::deserialize;
using lumora::wire::serialize;
using lumora::wire::Value;
using lumora::wire::test_support::format_error_of;
using lumora::wire::test_support::kInf;
using lumora::wire::test_support::kNaN;
using lumora::wire::test_support::nested_arrays;
using lumora::wire::test_support::object;
using lumora::wire::test_support::Released;

// ---- writing -------------------------------------------------------------------

struct WriteCase {
    // Case name, used as the test name suffix and by PrintTo; it must stay a valid test-name
    // identifier (letters, digits, underscores).
    const char* name;
    // Called once per test, so each test gets its own freshly built graph, shared references and
    // cycles included.
    std::function<Value()> build;
    // The exact text serialize must produce, and also the input that the read-back test parses.
    const char* text;
    // What reading the text gives when it is not the value itself (the
    // format loses invalid dates and non-finite typed array elements).
    std::function<Value()> read_back = nullptr;
};

// GoogleTest finds this overload by argument lookup and prints a failing parameter as its name
// rather than as raw bytes of the std::function.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class Writes : public ::testing::TestWithParam<WriteCase> {};

// Checks writing only: the built value must serialize to exactly the expected text, byte for byte.
TEST_P(Writes, ExactText) {
    Released value{GetParam().build()};
    EXPECT_EQ(serialize(value.v), GetParam().text);
}

TEST_P(Writes, TextReadsBackToTheSameGraph) {
    // read_back replaces build when the text cannot carry the original value, as with an invalid
    // date or a non-finite Float64Array element.
    Released value{GetParam().read_back ? GetParam().read_back() : GetParam().build()};
    // Parses the hand-written expected text rather than serialize's output, so reading is checked
    // even when writing is wrong.
    Released back{deserialize(GetParam().text)};
    EXPECT_TRUE(same_graph(value.v, back.v));
}

// Builds an object whose members a and b hold one and the same empty object, giving a shared
// reference that written text records as {"a":["b"]}.
Value shared_twice(const char* a, const char* b) {
    const Value s = object({});
    return object({{a, s}, {b, s}});
}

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
         // Elements are given as numbers; the text holds only the plain array, and the element
         // type travels in meta as a two-item annotation.
         return Value::typed_array("Uint8Array", {1, 2, 255});
     },
     R"({"json":[1,2,255],"meta":{"values":[["typed-array","Uint8Array"]]}})"},
    {"a_undefined_b_epoch",
     [] {
         // With a non-plain member, meta.values becomes an object keyed by member path instead of
         // a single annotation for the root.
         return object({{"a", Value()}, {"b", Value::date(0)}});
     },
     R"({"json":{"a":null,"b":"1970-01-01T00:00:00.000Z"},"meta":{"values":{"a":["undefined"],"b":["Date"]}}})"},
    {"nested_date_is_lifted",
     [] {
         // The date sits two levels down, so its annotation is lifted to the root's meta under the
         // dotted path "a.b" instead of nesting a meta object.
         return object({{"a", object({{"b", Value::date(0)}})}});
     },
     R"({"json":{"a":{"b":"1970-01-01T00:00:00.000Z"}},"meta":{"values":{"a.b":["Date"]}}})"},
    {"map_with_date_key",
     [] {
         // A map is written as an array of [key, value] pairs, so "0.0" is the key of entry 0; the
         // map's own annotation comes first and its inner annotations follow in a second slot.
         return Value::map({{Value::date(0), Value("epoch")}});
     },
     R"({"json":[["1970-01-01T00:00:00.000Z","epoch"]],"meta":{"values":["map",{"0.0":["Date"]}]}})"},
    {"set_never_holds_negative_zero",
     [] {
         // Like a JavaScript Set, the set stores the -0 element as 0, so it is written 0 with no
         // annotation, while the -0 inside the inner array keeps its "-0" text and the path "1.0".
         return Value::set({-0.0, Value::array({-0.0})});
     },
     R"({"json":[0,["-0"]],"meta":{"values":["set",{"1.0":["number"]}]}})"},
    {"set_with_inner",
     [] {
         // Paths inside a set count elements by position: the date is element 0.
         return Value::set({Value::date(0), 1});
     },
     R"({"json":["1970-01-01T00:00:00.000Z",1],"meta":{"values":["set",{"0":["Date"]}]}})"},
    {"set_of_map_in_object",
     [] {
         // Inner paths are relative to the nearest annotated container: the undefined is value
         // slot 1 of map entry 0, hence "0.1" inside the map's annotation.
         return object({{"s", Value::set({Value::map({{Value(1), Value()}})})}});
     },
     R"({"json":{"s":[[[1,null]]]},"meta":{"values":{"s":["set",{"0":["map",{"0.1":["undefined"]}]}]}}})"},
    // "1" is an array index and enumerates before "0.0", whatever the walk order.
    {"index_keys_first_in_inner",
     [] {
         // The walk meets the inner undefined at "0.0" before the outer one at "1", yet "1" is
         // listed first.
         return Value::array({Value::array({Value()}), Value()});
     },
     R"({"json":[[null],null],"meta":{"values":{"1":["undefined"],"0.0":["undefined"]}}})"},
    {"integer_keys",
     [] {
         // Integer keys "1" and "2" move to the front in ascending order; "b" and "a" keep
         // insertion order after them, in the json and meta alike.
         return object({{"b", 1}, {"2", "two"}, {"a", Value::array({Value()})}, {"1", "one"}});
     },
     R"({"json":{"1":"one","2":"two","b":1,"a":[null]},"meta":{"values":{"a.0":["undefined"]}}})"},
    // Only canonical indices up to 2^32 - 2 move to the front.
    {"non_index_keys_keep_order",
     [] {
         // "4294967295" is 2^32 - 1 and so not an index; "01" is not canonical and "-1" is
         // negative, so only "4294967294" moves ahead of "b".
         return object({{"b", 1}, {"01", 2}, {"4294967295", 3}, {"4294967294", 4}, {"-1", 5}});
     },
     R"({"json":{"4294967294":4,"b":1,"01":2,"4294967295":3,"-1":5}})"},
    // Lifted prefixes escape their dots; a transformed child's own key does not.
    {"dotted_keys",
     [] {
         // "a.b" is only a prefix of the path to c, so its dot is escaped as "a\.b.c"; "x\y" is
         // itself the transformed member and its key is written unchanged.
         return object({{"a.b", object({{"c", Value::date(0)}})}, {"x\\y", Value()}});
     },
     R"({"json":{"a.b":{"c":"1970-01-01T00:00:00.000Z"},"x\\y":null},"meta":{"values":{"a\\.b.c":["Date"],"x\\y":["undefined"]}}})"},
    {"dotted_key_of_array",
     [] {
         // The array under the dotted key is not annotated itself, but its undefined element is,
         // so the key appears as an escaped prefix: "a\.b.0".
         return object({{"a.b", Value::array({Value()})}});
     },
     R"({"json":{"a.b":[null]},"meta":{"values":{"a\\.b.0":["undefined"]}}})"},
    {"invalid_date_is_null",
     [] {
         // Date built from NaN is invalid; it is written as a bare null with no annotation, so
         // there is nothing to restore it from.
         return object({{"d", Value::date(kNaN)}});
     },
     R"({"json":{"d":null}})",
     [] {
         // Reading that text therefore yields a plain null member.
         return object({{"d", nullptr}});
     }},
    // null stored into a Float64Array is 0.
    {"float_array_non_finite",
     [] {
         // Infinity cannot be written as a JSON number, so the element is written as null, as
         // JSON.stringify does.
         return Value::typed_array("Float64Array", {kInf, 1.5, -2});
     },
     R"({"json":[null,1.5,-2],"meta":{"values":[["typed-array","Float64Array"]]}})",
     [] {
         // Reading stores that null into the Float64Array as 0, so element 0 comes back as 0
         // rather than Infinity.
         return Value::typed_array("Float64Array", {0, 1.5, -2});
     }},
    {"shared",
     [] {
         const Value s = object({{"n", 1}});
         // s is reached at x and at y.z; the shorter path x is the representative, and y.z is
         // listed as its copy.
         return object({{"x", s}, {"y", object({{"z", s}})}});
     },
     R"({"json":{"x":{"n":1},"y":{"z":{"n":1}}},"meta":{"referentialEqualities":{"x":["y.z"]}}})"},
    {"shortest_path_represents",
     [] {
         const Value s = object({});
         // The walk meets s at x.y.z before w, but the shorter path w still represents it.
         return object({{"x", object({{"y", object({{"z", s}})}})}, {"w", s}});
     },
     R"({"json":{"x":{"y":{"z":{}}},"w":{}},"meta":{"referentialEqualities":{"w":["x.y.z"]}}})"},
    {"ties_in_walk_order",
     [] {
         const Value s = object({});
         // All three paths have length one, so the first one walked, a, represents and b, c follow
         // in walk order.
         return object({{"a", s}, {"b", s}, {"c", s}});
     },
     R"({"json":{"a":{},"b":{},"c":{}},"meta":{"referentialEqualities":{"a":["b","c"]}}})"},
    // s1 is met first (at 0.p) but its representative "0.p" is not an index,
    // so s2's representative "1" enumerates first.
    {"equality_keys_index_first",
     [] {
         const Value s1 = object({});
         const Value s2 = Value::array();
         // s2 appears both as element 1 and under 0.q; the shorter "1" represents it.
         return Value::array({object({{"p", s1}, {"q", s2}}), s2, object({{"x", s1}})});
     },
     R"({"json":[{"p":{},"q":[]},[],{"x":{}}],"meta":{"referentialEqualities":{"1":["0.q"],"0.p":["2.x"]}}})"},
    {"shared_keeps_its_annotations",
     [] {
         const Value s = object({{"d", Value::date(0)}});
         // Each copy of s is written out in full, so its date annotation is repeated at x.d and
         // y.d, alongside the equality x = y.
         return object({{"x", s}, {"y", s}});
     },
     R"({"json":{"x":{"d":"1970-01-01T00:00:00.000Z"},"y":{"d":"1970-01-01T00:00:00.000Z"}},"meta":{"values":{"x.d":["Date"],"y.d":["Date"]},"referentialEqualities":{"x":["y"]}}})"},
    {"shared_into_map_value",
     [] {
         const Value s = object({});
         // Shared value inside a map entry is addressed by entry index and slot 1, giving "m.0.1".
         return object({{"t", s}, {"m", Value::map({{Value("k"), s}})}});
     },
     R"({"json":{"t":{},"m":[["k",{}]]},"meta":{"values":{"m":["map"]},"referentialEqualities":{"t":["m.0.1"]}}})"},
    {"shared_map_key",
     [] {
         const Value k = object({});
         // A shared object used as a map key is addressed by slot 0 of its entry: "m.0.0".
         return object({{"a", k}, {"m", Value::map({{k, Value(1)}})}});
     },
     R"({"json":{"a":{},"m":[[{},1]]},"meta":{"values":{"m":["map"]},"referentialEqualities":{"a":["m.0.0"]}}})"},
    {"shared_set_element",
     [] {
         const Value s = object({});
         // Set element s is element 1 of set b, so its place is "b.1".
         return object({{"a", s}, {"b", Value::set({2, s})}});
     },
     R"({"json":{"a":{},"b":[2,{}]},"meta":{"values":{"b":["set"]},"referentialEqualities":{"a":["b.1"]}}})"},
    {"self_cycle",
     [] {
         Value o = object({{"name", "loop"}});
         // A member pointing back to the root is cut to null in the text; equalities to the root
         // use the list form [["self"]], since the root has no path of its own.
         o.set_member("self", o);
         return o;
     },
     R"({"json":{"name":"loop","self":null},"meta":{"referentialEqualities":[["self"]]}})"},
    {"root_array_cycle",
     [] {
         Value a = Value::array({1});
         // items() gives the array's own element list, so pushing a back makes element 1 the array
         // itself.
         a.items().push_back(a);
         return a;
     },
     R"({"json":[1,null],"meta":{"referentialEqualities":[["1"]]}})"},
    {"root_cycle_and_shared",
     [] {
         Value o = shared_twice("a", "b");
         // With both a root cycle and another shared value, referentialEqualities becomes a pair:
         // the list of paths equal to the root first, then the object of other equalities.
         o.set_member("self", o);
         return o;
     },
     R"({"json":{"a":{},"b":{},"self":null},"meta":{"referentialEqualities":[["self"],{"a":["b"]}]}})"},
    {"map_holding_itself",
     [] {
         Value m = Value::map();
         // Entry value refers to the map that holds it, so slot 1 of entry 0 is cut to null and
         // recorded as equal to the root.
         m.entries().emplace_back(Value("self"), m);
         return m;
     },
     R"({"json":[["self",null]],"meta":{"values":["map"],"referentialEqualities":[["0.1"]]}})"},
    {"mutual_cycle",
     [] {
         Value a = object({});
         Value b = object({{"a", a}});
         // Under a.b.a, a is an ancestor and is cut to null; a is not the root, so the equality
         // uses object form, with "a" as the representative.
         a.set_member("b", b);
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
         // r is the root, so a.s.0 goes in the root list; a.s.1 is a, recorded as equal to "a".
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
         // m is reached first at a.deep and again at the shorter path b; both places are written
         // in full, each with its own "map" annotation.
         return object({{"a", a}, {"b", m}});
     },
     R"({"json":{"a":{"deep":[[null,1],[null,2]]},"b":[[null,1],[null,2]]},"meta":{"values":{"a.deep":["map"],"b":["map"]},"referentialEqualities":{"a":["a.deep.1.0"],"b":["a.deep"]}}})"},
    // JavaScript records NaN and big integers in the same Map as objects, and
    // a Map holds one NaN key and one key per big integer value.
    {"nan_twice",
     [] {
         // The two NaN elements are recorded as equal, as the comment above this case explains.
         return Value::array({kNaN, kNaN});
     },
     R"({"json":["NaN","NaN"],"meta":{"values":{"0":["number"],"1":["number"]},"referentialEqualities":{"0":["1"]}}})"},
    {"same_bigint_twice",
     [] {
         // Two bigints with equal digits are tied as a single value, so "b" is listed as a copy of
         // "a".
         return object({{"a", Value::bigint("5")}, {"b", Value::bigint("5")}});
     },
     R"({"json":{"a":"5","b":"5"},"meta":{"values":{"a":["bigint"],"b":["bigint"]},"referentialEqualities":{"a":["b"]}}})"},
};

// Each case runs as Table/Writes.<test>/<name>, using the name field as the suffix.
INSTANTIATE_TEST_SUITE_P(Table, Writes, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One string value and the JSON string literal expected for it.
struct StringCase {
    const char* name;
    std::string text;
    std::string json;  // as JSON.stringify writes it
};

class WritesStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(WritesStrings, EscapesLikeJsonStringify) {
    // A plain string needs no annotation, so the whole text is just the json member with no meta.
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
    for (const char* name : {"__proto__", "constructor", "prototype"}) {
        // The forbidden name sits one level down under inner, so the check reaches nested objects
        // and not only the root.
        const Value v = object({{"ok", 1}, {"inner", object({{name, 1}})}});
        // The message from format_error_of must name the offending property and the pollution
        // risk, for each of the three names.
        const std::string message = format_error_of([&] { serialize(v); });
        EXPECT_NE(message.find(std::string("Detected property ") + name), std::string::npos)
            << message;
        EXPECT_NE(message.find("prototype pollution risk"), std::string::npos) << message;
    }
}

TEST(Writing, MapKeysAndSetElementsAreNotMemberNames) {
    // Maps and sets are written as arrays, so a "__proto__" there is data.
    const Value v = Value::map({{Value("__proto__"), Value::set({"constructor"})}});
    // The set is annotated relative to the map, at value slot 1 of entry 0, giving "0.1".
    EXPECT_EQ(
        serialize(v),
        R"({"json":[["__proto__",["constructor"]]],"meta":{"values":["map",{"0.1":["set"]}]}})");
}

TEST(Writing, EqualButDistinctObjectsAreNotShared) {
    // Two equal but distinct objects are not a shared reference.
    const Value v = object({{"a", object({{"n", 1}})}, {"b", object({{"n", 1}})}});
    // Equal contents alone create no equality and no meta at all; only the same object reached
    // twice does.
    EXPECT_EQ(serialize(v), R"({"json":{"a":{"n":1},"b":{"n":1}}})");
}

TEST(Writing, DuplicateMembersBehaveLikeAssignment) {
    Value v = object({});
    // members() is appended to directly, bypassing set_member, so the same key appears twice in
    // the list.
    v.members().emplace_back("a", 1);
    v.members().emplace_back("b", 2);
    v.members().emplace_back("a", Value());  // a later assignment keeps a's place
    // As in a JavaScript assignment, the later "a" replaces the value but keeps the first
    // position, so "a" is written before "b" and carries the undefined annotation.
    EXPECT_EQ(serialize(v), R"({"json":{"a":null,"b":2},"meta":{"values":{"a":["undefined"]}}})");
}

// ---- round trips -----------------------------------------------------------------

struct RoundTripCase {
    const char* name;
    std::function<Value()> build;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrips : public ::testing::TestWithParam<RoundTripCase> {};

// Writes, reads back and writes again: the graph must match and the second text must equal the
// first, so reading keeps everything that writing orders by.
TEST_P(RoundTrips, SameGraphAndSameText) {
    Released value{GetParam().build()};
    const std::string text = serialize(value.v);
    Released back{deserialize(text)};
    EXPECT_TRUE(same_graph(value.v, back.v)) << text;
    EXPECT_EQ(serialize(back.v), text);
}

const RoundTripCase kRoundTrips[] = {
    {"every_kind",
     [] {
         // Every value kind appears once, including typed array element ranges at their limits and
         // containers nested in sets and maps.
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
         // One object reached as a member, twice in an array, as a set element, and as both key
         // and value of one map entry.
         return object({{"a", s},
                        {"list", Value::array({s, s})},
                        {"set", Value::set({s})},
                        {"map", Value::map({{s, s}})}});
     }},
    {"cycle_through_set",
     [] {
         Value s = Value::set();
         Value o = object({{"s", s}});
         // Cycle runs through a set element: the set holds the object that holds the set.
         s.items().push_back(o);
         return o;
     }},
    {"cycle_through_map_key",
     [] {
         Value o = object({});
         // Cycle runs through a map key: the root is a key of its own member's map.
         o.set_member("m", Value::map({{o, Value("me")}}));
         return o;
     }},
    {"two_cycles",
     [] {
         Value a = object({});
         a.set_member("self", a);
         Value b = Value::array();
         // b holds itself as element 0 and also holds a, which has its own self cycle, so two
         // cycles occur in one graph.
         b.items().push_back(b);
         b.items().push_back(a);
         return object({{"a", a}, {"b", b}});
     }},
    {"dag_inside_set",
     [] {
         const Value leaf = Value::array({Value()});
         const Value mid = object({{"l", leaf}, {"m", leaf}});
         // leaf is shared but there is no cycle; mid occurs both as a set element and inside
         // another element.
         return Value::set({mid, object({{"again", mid}})});
     }},
    {"integer_and_dotted_keys",
     [] {
         // Mixes index keys, which reorder, with a dotted key whose child has an index-like key
         // and a bigint.
         return object(
             {{"z", 1}, {"10", Value()}, {"9", 2}, {"a.b", object({{"0", Value::bigint("1")}})}});
     }},
    {"deep_but_allowed", [] { return nested_arrays(500); }},
    {"map_keys_that_are_ancestors",
     [] {
         Value r = object({});
         Value m = Value::map();
         // Both keys are ancestors: r is the root and m is the map itself, so both are cut to null
         // while the values 1 and 2 stay.
         m.entries().emplace_back(r, 1);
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
         // "7" is an index key, so t is walked first, under key "7".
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

// Round-trip cases are named the same way as the writing cases.
INSTANTIATE_TEST_SUITE_P(Table, RoundTrips, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
