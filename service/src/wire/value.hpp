// The values that travel sealed between the page and the service: what JSON
// carries plus undefined, big integers, dates, regular expressions, errors,
// URLs, typed arrays, sets, maps, NaN, ±Infinity and -0, with shared
// references and cycles.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora::wire {

enum class Kind : std::uint8_t {
    Undefined,
    Null,
    Boolean,
    Number,  // any double, NaN, ±Infinity and -0 included
    BigInt,  // decimal digits with an optional leading "-"
    String,
    Date,        // milliseconds since the epoch; NaN for an invalid date
    RegExp,      // source and flags
    Error,       // name and message
    Url,         // full text
    TypedArray,  // constructor name and its numbers
    Array,
    Object,  // members in insertion order
    Set,
    Map,
};

struct Node;

// A value. Arrays, objects, sets and maps are handles to a shared node:
// copying such a Value copies the handle, so one node can sit at several
// places (a shared reference) or inside itself (a cycle). Everything else is
// held by value.
class Value {
public:
    Value();  // undefined
    Value(std::nullptr_t);
    Value(bool b);
    Value(double n);
    Value(int n);
    Value(std::int64_t n);
    Value(std::uint64_t n);  // sizes and counts
    Value(unsigned n);
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s);

    static Value undefined();
    static Value bigint(std::string decimal);
    static Value date(double ms_since_epoch);
    static Value regexp(std::string source, std::string flags);
    static Value error(std::string name, std::string message);
    static Value url(std::string href);
    static Value typed_array(std::string constructor_name, std::vector<double> elements);
    static Value array(std::vector<Value> items = {});
    static Value object(std::vector<std::pair<std::string, Value>> members = {});
    static Value set(std::vector<Value> items = {});
    static Value map(std::vector<std::pair<Value, Value>> entries = {});

    Kind kind() const;
    bool is(Kind k) const { return kind() == k; }
    bool is_container() const;  // array, object, set or map

    bool as_bool() const;                // Boolean
    double as_number() const;            // Number, Date
    const std::string& as_text() const;  // String, BigInt digits, Url, RegExp source,
                                         // Error message, TypedArray constructor name
    const std::string& flags() const;    // RegExp flags
    const std::string& error_name() const;
    const std::vector<double>& typed_elements() const;

    // Arrays and sets.
    const std::vector<Value>& items() const;
    std::vector<Value>& items();
    // Objects, in insertion order. set_member replaces an existing member in
    // place or appends a new one.
    const std::vector<std::pair<std::string, Value>>& members() const;
    std::vector<std::pair<std::string, Value>>& members();
    const Value* find(std::string_view key) const;
    Value& set_member(std::string key, Value v);
    // Maps, in insertion order.
    const std::vector<std::pair<Value, Value>>& entries() const;
    std::vector<std::pair<Value, Value>>& entries();

    // The node's address for containers (equal for shared references),
    // nullptr otherwise.
    const void* identity() const;

    // Structural equality that also compares which positions share a node
    // and where the cycles are (two graphs are equal when they have the same
    // shape). NaN equals NaN and -0 differs from +0 here, because both
    // travel distinctly.
    friend bool same_graph(const Value& a, const Value& b);

private:
    Kind kind_ = Kind::Undefined;
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
    std::string extra_;  // RegExp flags, Error name
    std::vector<double> typed_;
    std::shared_ptr<Node> node_;
    friend struct Node;
};

struct Node {
    ~Node();  // tears long chains down without deep recursion

    std::vector<Value> items;                            // Array, Set
    std::vector<std::pair<std::string, Value>> members;  // Object
    std::vector<std::pair<Value, Value>> entries;        // Map
};

// Breaks every cycle reachable from v by emptying the containers it can
// reach. Call it on a graph that came from outside once it is no longer
// needed, so that cycles cannot keep memory alive.
void release_graph(Value& v);

// Plain JSON in and out, for domain code that deals in plain data. from_json
// maps JSON one to one (integers become numbers). to_json writes undefined
// as null (dropped from objects), dates as ISO text, big integers as decimal
// text, NaN/±Infinity as null, and throws std::invalid_argument on a cycle.
Value from_json(const nlohmann::json& j);
nlohmann::json to_json(const Value& v);

}  // namespace lumora::wire
