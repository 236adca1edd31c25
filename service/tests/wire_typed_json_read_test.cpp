// TypedJson reading: what reading restores, the format's own messages for
// what it refuses, and that hostile text fails cleanly.
//
// Expected values are worked out by hand from JavaScript's own rules
// (JSON.parse, String(value), object key enumeration order), not taken from
// this implementation's output.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "wire/typed_json.hpp"
#include "wire/value.hpp"
#include "wire_test_support.hpp"

namespace {

using lumora::wire::deserialize;
using lumora::wire::FormatError;
using lumora::wire::Kind;
using lumora::wire::serialize;
using lumora::wire::Value;
using lumora::wire::test_support::format_error_of;
using lumora::wire::test_support::kInf;
using lumora::wire::test_support::kNaN;
using lumora::wire::test_support::nested_arrays;
using lumora::wire::test_support::object;
using lumora::wire::test_support::Released;

// ---- reading -------------------------------------------------------------------

struct ReadCase {
    const char* name;
    const char* text;
    std::function<Value()> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class Reads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reads, RestoresLikeThePage) {
    Released got{deserialize(GetParam().text)};
    Released want{GetParam().expected()};
    EXPECT_TRUE(same_graph(got.v, want.v)) << GetParam().text;
}

const ReadCase kReadCases[] = {
    // JSON.parse: the last duplicate wins but keeps the first place.
    {"duplicate_keys", R"({"json":{"a":1,"b":2,"a":3}})",
     [] {
         return object({{"a", 3}, {"b", 2}});
     }},
    {"escapes", R"({"json":"\u0041\/\ud83d\ude00\ud800x"})",
     [] { return Value("A/\xF0\x9F\x98\x80\xED\xA0\x80x"); }},
    {"invalid_utf8_replaced", "{\"json\":\"a\xC3(\"}", [] { return Value("a\xEF\xBF\xBD("); }},
    {"number_limits", R"({"json":[1e400,-1e400,1e-400,-0]})",
     [] {
         return Value::array({kInf, -kInf, 0.0, -0.0});
     }},
    {"member_named_proto_is_data", R"({"json":{"__proto__":{"x":1}}})",
     [] {
         return object({{"__proto__", object({{"x", 1}})}});
     }},
    {"number_names",
     R"({"json":["NaN","Infinity","-Infinity","-0"," 12 ","0x10"],"meta":{"values":{"0":["number"],"1":["number"],"2":["number"],"3":["number"],"4":["number"],"5":["number"]}}})",
     [] {
         return Value::array({kNaN, kInf, -kInf, -0.0, 12, 16});
     }},
    // new Date(text): text that is no date gives an invalid date.
    {"date_forms",
     R"({"json":["2000-02-29T12:34:56.789Z","not a date"],"meta":{"values":{"0":["Date"],"1":["Date"]}}})",
     [] {
         return Value::array({Value::date(951827696789), Value::date(kNaN)});
     }},
    // BigInt(text) ignores surrounding white space; "" is 0n.
    {"bigint_forms",
     R"({"json":[" 007 ","-0","","+5"],"meta":{"values":{"0":["bigint"],"1":["bigint"],"2":["bigint"],"3":["bigint"]}}})",
     [] {
         return Value::array(
             {Value::bigint("7"), Value::bigint("0"), Value::bigint("0"), Value::bigint("5")});
     }},
    // The body is everything between the first character and the last '/'.
    {"regexp_forms",
     R"({"json":["/a/b/gi","//","/x/"],"meta":{"values":{"0":["regexp"],"1":["regexp"],"2":["regexp"]}}})",
     [] {
         return Value::array(
             {Value::regexp("a/b", "gi"), Value::regexp("(?:)", ""), Value::regexp("x", "")});
     }},
    // new Error(String(message)), name = String(name).
    {"error_parts_as_strings",
     R"({"json":[{"name":"RangeError","message":"x"},{},{"name":5,"message":["a",null,"b"]}],"meta":{"values":{"0":["Error"],"1":["Error"],"2":["Error"]}}})",
     [] {
         return Value::array({Value::error("RangeError", "x"),
                              Value::error("undefined", "undefined"), Value::error("5", "a,,b")});
     }},
    // new Set / new Map collapse equal elements and keys (the last value wins).
    {"set_collapses_equal_elements", R"({"json":[1,1,"1",null,null],"meta":{"values":["set"]}})",
     [] {
         return Value::set({1, "1", nullptr});
     }},
    {"map_collapses_equal_keys", R"({"json":[[1,"a"],[2,"x"],[1,"b"]],"meta":{"values":["map"]}})",
     [] {
         return Value::map({{Value(1), Value("b")}, {Value(2), Value("x")}});
     }},
    // Storing into a typed array wraps integers modulo 2^n, clamps and rounds
    // half to even for Uint8Clamped, rounds to single precision for Float32.
    {"typed_array_storage",
     R"({"json":{"u8":[256,-1,1.5,null,"7"],"c8":[300,-5,1.5,2.5,0.5],"i8":[128,-129,255],"f32":[0.1],"f64":[null]},"meta":{"values":{"u8":[["typed-array","Uint8Array"]],"c8":[["typed-array","Uint8ClampedArray"]],"i8":[["typed-array","Int8Array"]],"f32":[["typed-array","Float32Array"]],"f64":[["typed-array","Float64Array"]]}}})",
     [] {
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
         return Value::array({Value::set({0.0}), Value::map({{Value(0.0), Value("b")}})});
     }},
    // A set's members are restored before the set is built.
    {"children_before_container",
     R"({"json":[["1970-01-01T00:00:00.000Z"]],"meta":{"values":["set",{"0":["set",{"0":["Date"]}]}]}})",
     [] { return Value::set({Value::set({Value::date(0)})}); }},
    {"backslash_key", R"({"json":{"x\\y":null},"meta":{"values":{"x\\y":["undefined"]}}})",
     [] {
         return object({{"x\\y", Value()}});
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, Reads, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reading, EqualityMapRestoresSharingAndCycles) {
    Released v{deserialize(
        R"({"json":{"a":{"n":1},"b":[{"n":1}],"c":null},"meta":{"referentialEqualities":[["c"],{"a":["b.0"]}]}})")};
    ASSERT_TRUE(v.v.is(Kind::Object));
    const Value* a = v.v.find("a");
    const Value* b = v.v.find("b");
    const Value* c = v.v.find("c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->identity(), b->items().at(0).identity());
    EXPECT_EQ(c->identity(), v.v.identity());
}

TEST(Reading, SharedSetElementStaysInPlace) {
    Released v{deserialize(
        R"({"json":{"a":{},"b":[2,{},3]},"meta":{"values":{"b":["set"]},"referentialEqualities":{"a":["b.1"]}}})")};
    const auto& items = v.v.find("b")->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].identity(), v.v.find("a")->identity());
    EXPECT_EQ(items[2].as_number(), 3);
}

// ---- rejections ----------------------------------------------------------------

struct RejectCase {
    const char* name;
    const char* text;
    const char* message;  // exact what()
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class Rejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(Rejects, WithTheFormatsMessage) {
    EXPECT_EQ(format_error_of([] { deserialize(GetParam().text); }), GetParam().message);
}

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
    EXPECT_EQ(message.rfind("Trying to deserialize unknown class", 0), 0u) << message;
    EXPECT_NE(message.find("Money"), std::string::npos) << message;
}

// ---- hostile input ---------------------------------------------------------------

std::string nested(const std::string& open, const std::string& close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

class Garbage : public ::testing::TestWithParam<std::string> {};

TEST_P(Garbage, IsAFormatError) { EXPECT_THROW(deserialize(GetParam()), FormatError); }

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
    EXPECT_THROW(serialize(v), FormatError);
}

// [[[]],[[]],...] with each element's inner array replaced by the next
// element (all but the link into element `missing_link`, when one is named):
// a chain far deeper than any text could nest.
std::string chain_text(int length, int missing_link = -1) {
    std::string text = "{\"json\":[";
    for (int i = 0; i < length; ++i) text += i ? ",[[]]" : "[[]]";
    text += "],\"meta\":{\"referentialEqualities\":{";
    bool first = true;
    for (int i = 1; i < length; ++i) {
        if (i == missing_link) continue;
        if (!first) text += ',';
        first = false;
        text += '"' + std::to_string(i) + "\":[\"" + std::to_string(i - 1) + ".0\"]";
    }
    text += "}}}";
    return text;
}

TEST(Hostile, LongChainMadeByEqualitiesNeverCrashes) {
    constexpr int kLength = 50000;
    Value v = deserialize(chain_text(kLength));
    // Element 0 now leads through every other element to the last one's
    // original empty array.
    const Value* link = &v.items()[0];
    int length = 1;
    while (!link->items().empty() && length <= kLength + 10) {
        link = &link->items()[0];
        ++length;
    }
    EXPECT_EQ(length, kLength + 1);
    // Comparing never recurses along the chain either: a second reading of
    // the same text matches it, one with a link left out in the middle does not.
    EXPECT_TRUE(same_graph(v, deserialize(chain_text(kLength))));
    EXPECT_FALSE(same_graph(v, deserialize(chain_text(kLength, kLength / 2))));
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
    for (int i = 0; i <= kGroups; ++i) text += ",\"c" + std::to_string(i) + "\":{\"x\":{}}";
    text += "},\"meta\":{\"referentialEqualities\":{\"c0.x\":[\"d\"]";
    for (int i = 1; i <= kGroups; ++i) {
        text += ",\"c" + std::to_string(i) + ".x\":[\"c" + std::to_string(i - 1) + "\"]";
    }
    text += "}}}";
    EXPECT_EQ(format_error_of([&] { deserialize(text); }),
              "Referential equalities chained too deeply");
}

TEST(Hostile, LongChainBuiltInCodeIsDestroyedWithoutRecursion) {
    const Value chain = nested_arrays(1'000'000);
    EXPECT_THROW(serialize(chain), FormatError);
}

// `levels` levels of two references to the same array around [leaf].
Value sharing_bomb(int levels, int leaf) {
    Value v = Value::array({leaf});
    for (int i = 0; i < levels; ++i) v = Value::array({v, v});
    return v;
}

TEST(Hostile, SharingBombIsCappedWhenWritten) {
    // Thirty levels: 2^30 leaves, 31 arrays.
    const Value v = sharing_bomb(30, 1);
    EXPECT_THROW(serialize(v, 1 << 20), FormatError);
    // Comparing goes node by node, not leaf by leaf: a twin built apart
    // matches; another leaf, or a top whose two halves are separate arrays,
    // does not.
    EXPECT_TRUE(same_graph(v, sharing_bomb(30, 1)));
    EXPECT_FALSE(same_graph(v, sharing_bomb(30, 2)));
    EXPECT_FALSE(same_graph(v, Value::array({sharing_bomb(29, 1), sharing_bomb(29, 1)})));
}

TEST(Reading, PathsThroughACopyFollowItsRepresentative) {
    // "b" is a copy of "a", so the path "b.self" ends in a's member: one
    // object that holds itself, whatever order the entries come in.
    for (
        const char* text :
        {R"({"json":{"a":{"self":null},"b":{"self":null}},"meta":{"referentialEqualities":{"b":["b.self"],"a":["b"]}}})",
         R"({"json":{"a":{"self":null},"b":{"self":null}},"meta":{"referentialEqualities":{"a":["b"],"b":["b.self"]}}})"}) {
        Released v{deserialize(text)};
        const Value* a = v.v.find("a");
        ASSERT_EQ(a->identity(), v.v.find("b")->identity()) << text;
        EXPECT_EQ(a->find("self")->identity(), a->identity()) << text;
    }
}

TEST(Hostile, FailingEqualitiesLeaveNoCycles) {
    // The root entry makes a cycle, the next assignment fails: the error
    // must not leave the cycle behind (the fuzz build's leak checker would
    // report it).
    EXPECT_THROW(
        deserialize(
            R"({"json":{"a":{"x":null},"m":[[1,2]]},"meta":{"values":{"m":["map"]},"referentialEqualities":[["a.x"],{"a":["m.0.2"]}]}})"),
        FormatError);
}

}  // namespace
