// Values to and from plain JSON (nlohmann), as JSON.stringify and JSON.parse would see them.
#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "wire/js_date.hpp"
#include "wire/js_object.hpp"
#include "wire/json_text.hpp"
#include "wire/value.hpp"

namespace lumora::wire {

// ---- plain JSON --------------------------------------------------------------

namespace {

// Cap on the number of `write` calls for one `to_json` run. That is 2^22 = 4,194,304, and it
// counts every leaf, container, Map key and Map value. The budget is checked before the value is
// looked at, so exceeding it throws no matter what kind the value is.
constexpr std::size_t kPlainBudget = std::size_t{1} << 22;  // values written by to_json

// Each array or object level adds one to `depth`, starting from 0 in `from_json`. Input nested
// deeper than `detail::kMaxNesting` throws instead of recursing further.
Value from_json_at(const nlohmann::json& j, int depth) {
    if (depth > detail::kMaxNesting) throw std::invalid_argument("JSON nested too deeply");
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return Value(nullptr);
        case nlohmann::json::value_t::boolean:
            return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
            // Every JSON number becomes a double, as in JSON.parse. Integers beyond 2^53 lose
            // their low digits here.
            return Value(static_cast<double>(j.get<std::int64_t>()));
        case nlohmann::json::value_t::number_unsigned:
            return Value(static_cast<double>(j.get<std::uint64_t>()));
        case nlohmann::json::value_t::number_float:
            return Value(j.get<double>());
        case nlohmann::json::value_t::string:
            return Value(j.get_ref<const std::string&>());
        case nlohmann::json::value_t::array: {
            std::vector<Value> items;
            items.reserve(j.size());
            for (const auto& e : j) items.push_back(from_json_at(e, depth + 1));
            return Value::array(std::move(items));
        }
        case nlohmann::json::value_t::object: {
            std::vector<std::pair<std::string, Value>> members;
            members.reserve(j.size());
            // Members come out in the json object's own iteration order. For the default
            // `nlohmann::json`, that order is sorted by key, not the order of the text.
            for (const auto& [k, e] : j.items())
                members.emplace_back(k, from_json_at(e, depth + 1));
            return Value::object(std::move(members));
        }
        case nlohmann::json::value_t::binary: {
            // A binary value comes only from nlohmann's binary formats, never from JSON text. Each
            // byte becomes one Uint8Array element from 0 to 255.
            const auto& bytes = j.get_binary();
            return Value::typed_array("Uint8Array",
                                      std::vector<double>(bytes.begin(), bytes.end()));
        }
        case nlohmann::json::value_t::discarded:
            break;
    }
    // Only the `discarded` type reaches here, and it gives a default-constructed Value.
    return Value();
}

// Non-finite numbers become null, as JSON.stringify writes them. Whole numbers below 2^53 in
// magnitude are emitted as int64, so 3.0 is written `3`, while 1e20 or 2.5 stay doubles.
nlohmann::json plain_number(double x) {
    if (!std::isfinite(x)) return nullptr;
    if (x == std::trunc(x) && std::fabs(x) < 9007199254740992.0) {
        return static_cast<std::int64_t>(x);  // also turns -0 into 0, as JSON.stringify does
    }
    return x;
}

// One writer serves a single `to_json` call. `count_` and `active_` carry over across the whole
// recursion, so the budget and the cycle check cover the entire value.
class PlainWriter {
public:
    nlohmann::json write(const Value& v, int depth) {
        if (depth > detail::kMaxNesting) throw std::invalid_argument("value nested too deeply");
        if (++count_ > kPlainBudget) throw std::invalid_argument("value too large for to_json");
        switch (v.kind()) {
            case Kind::Undefined:
            case Kind::Null:
                return nullptr;
            case Kind::Boolean:
                return v.as_bool();
            case Kind::Number:
                return plain_number(v.as_number());
            case Kind::BigInt:
            case Kind::String:
            case Kind::Url:
                return v.as_text();
            case Kind::Date:
                // An invalid time becomes null, as JSON.stringify does for an invalid Date.
                if (!detail::is_valid_time(v.as_number())) return nullptr;
                return detail::iso_date_text(v.as_number());
            case Kind::RegExp:
                // Source "a+" with flags "g" is written as the string "/a+/g".
                return "/" + v.as_text() + "/" + v.flags();
            case Kind::Error:
                return nlohmann::json{{"name", v.error_name()}, {"message", v.as_text()}};
            case Kind::TypedArray: {
                auto a = nlohmann::json::array();
                for (double x : v.typed_elements()) a.push_back(plain_number(x));
                return a;
            }
            default:
                break;
        }
        // `active_` holds the identities of the containers on the current path only. Meeting one
        // again before it is finished means a cycle. Because of the erase below, the same
        // container reached twice through siblings is written twice rather than refused.
        if (!active_.insert(v.identity()).second) {
            throw std::invalid_argument("value contains a cycle");
        }
        nlohmann::json out;
        switch (v.kind()) {
            case Kind::Array:
            // A Set is written as a plain array of its items in stored order.
            case Kind::Set:
                out = nlohmann::json::array();
                for (const auto& item : v.items()) out.push_back(write(item, depth + 1));
                break;
            case Kind::Object: {
                out = nlohmann::json::object();
                const auto& m = v.members();
                for (std::size_t i : detail::js_key_order(m)) {
                    // Undefined members are left out, as JSON.stringify drops them.
                    if (m[i].second.is(Kind::Undefined)) continue;
                    out[m[i].first] = write(m[i].second, depth + 1);
                }
                break;
            }
            // A Map is written as an array of two-element pairs. For example, Map{1→"a"} is
            // written as [[1,"a"]].
            case Kind::Map:
                out = nlohmann::json::array();
                for (const auto& [k, e] : v.entries()) {
                    out.push_back(
                        nlohmann::json::array({write(k, depth + 1), write(e, depth + 1)}));
                }
                break;
            default:
                break;
        }
        active_.erase(v.identity());
        return out;
    }

private:
    std::unordered_set<const void*> active_;
    std::size_t count_ = 0;
};

}  // namespace

Value from_json(const nlohmann::json& j) { return from_json_at(j, 0); }

nlohmann::json to_json(const Value& v) { return PlainWriter().write(v, 0); }
}  // namespace lumora::wire
