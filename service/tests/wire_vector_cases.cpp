/*
 * Builds the named values of the shared wire-format vectors, each a name paired with a builder
 * function in one static table. named_cases hands that table out in order, and find_case looks a
 * case up by name. The values cover primitives, special numbers, bigints, regexps, urls, errors,
 * sets, maps, typed arrays, shared and cyclic references, awkward keys and a generated catalogue.
 * Every builder call makes a fresh graph owned by the caller, who must release the cyclic ones.
 */
#include "wire_vector_cases.hpp"

#include <cmath>
#include <limits>

namespace lumora::wire::vectors {

namespace {

using Members = std::vector<std::pair<std::string, Value>>;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The "self" member points back at the object itself, so writing it must record a back-reference
// instead of recursing.
Value self_cycle() {
    Value o = Value::object({{"name", "loop"}});
    o.set_member("self", o);
    return o;
}

Value root_array_cycle() {
    Value a = Value::array({1});
    // The array contains itself, making the root value the target of the cycle.
    a.items().push_back(a);
    return a;
}

Value shared() {
    // The object s is reached through both x and y.z, so reading the text back must yield one
    // shared object, not two copies.
    const Value s = Value::object({{"n", 1}});
    return Value::object({{"x", s}, {"y", Value::object({{"z", s}})}});
}

Value specials() {
    return Value::object({
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"inf", kInf},
        {"ninf", -kInf},
        {"nzero", -0.0},
        {"big", Value::bigint("12345678901234567890")},
        {"neg", Value::bigint("-5")},
        // /a.b\/c/gi: its source is the text between the slashes.
        {"re", Value::regexp("a.b\\/c", "gi")},
        {"url", Value::url("https://example.com/a?b=1#c")},
        {"err", Value::error("Error", "boom")},
    });
}

Value set_nested() {
    return Value::set({1, "two", Value::object({{"three", Value::date(3)}}), Value::array({4})});
}

Value typed() {
    return Value::object({
        {"u8", Value::typed_array("Uint8Array", {1, 2, 255})},
        {"f64", Value::typed_array("Float64Array", {1.5, -2})},
        {"i16", Value::typed_array("Int16Array", {-3})},
    });
}

Value dotted_keys() {
    // The second key is x, a backslash, y.
    return Value::object({{"a.b", Value::object({{"c", Value::date(0)}})}, {"x\\y", Value()}});
}

Value integer_keys() {
    // Written in this order; JavaScript enumerates 1, 2, b, a.
    return Value::object({{"b", 1}, {"2", "two"}, {"a", Value::array({Value()})}, {"1", "one"}});
}

Value array_inner() {
    return Value::array(
        {Value(), 2, Value::date(0), Value::array({Value::map({{Value("k"), Value()}})})});
}

Value error_shape() {
    return Value::object({
        {"code", -32004},
        {"message", "未找到该接口"},
        {"data", Value::object({{"code", "NOT_FOUND"}, {"httpStatus", 404}, {"path", "no.such"}})},
    });
}

// Table order is the order named_cases returns and vector_writer writes. find_case returns the
// first entry with a matching name, so names must be unique.
const std::vector<NamedCase> kCases = {
    {"undefined", [] { return Value(); }},
    {"one", [] { return Value(1); }},
    {"null", [] { return Value(nullptr); }},
    {"true", [] { return Value(true); }},
    {"text", [] { return Value("万特利 ✓ \"q\" \\ \n\t\x01 😀"); }},
    {"numbers",
     [] {
         // ldexp(1.0, 53) is 2^53 = 9007199254740992.
         return Value::array({0, -1.5, 1e21, 1.5e-7, 123456789.125, std::ldexp(1.0, 53), 0.1});
     }},
    {"a-b",
     [] {
         return Value::object({{"a", Value()}, {"b", Value::date(0)}});
     }},
    {"map-date-key",
     [] {
         return Value::map({{Value::date(0), Value("epoch")}});
     }},
    {"shared", shared},
    {"self-cycle", self_cycle},
    {"root-array-cycle", root_array_cycle},
    {"specials", specials},
    {"set-nested", set_nested},
    {"typed", typed},
    {"dotted-keys", dotted_keys},
    {"integer-keys", integer_keys},
    {"array-inner", array_inner},
    {"error-shape", error_shape},
    {"catalogue", [] { return catalogue(20); }},
};

}  // namespace

const std::vector<NamedCase>& named_cases() { return kCases; }

// Linear search over the table, returning nullptr for an unknown name.
const NamedCase* find_case(std::string_view name) {
    for (const auto& c : kCases) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

Value catalogue(std::size_t products) {
    std::vector<Value> items;
    items.reserve(products);
    // Product i (counted from 0) gets id i+1, price 1.25*(i+1), tag "t" plus i mod 3, and
    // createdAt one day later per product from 1700000000000. Stock is undefined when i mod 4 is 0
    // and i*10 otherwise. For example, i = 5 gives id 6, price 7.5, tag "t2" and stock 50.
    for (std::size_t i = 0; i < products; ++i) {
        const auto n = static_cast<double>(i + 1);
        std::string title = "商品 ";
        title += std::to_string(i + 1);
        std::string tag = "t";
        tag += std::to_string(i % 3);
        items.push_back(Value::object({
            {"id", n},
            {"title", std::move(title)},
            {"price", n * 1.25},
            {"tags", Value::array({std::move(tag)})},
            {"createdAt", Value::date(1700000000000.0 + static_cast<double>(i) * 86400000.0)},
            {"stock", i % 4 == 0 ? Value() : Value(static_cast<double>(i * 10))},
        }));
    }
    return Value::object({{"rate", 6.7}, {"items", Value::array(std::move(items))}});
}

}  // namespace lumora::wire::vectors
