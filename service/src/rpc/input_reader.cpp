/*
 * Checks a procedure's input field by field: member treats an undefined or null input as having no
 * fields and an undefined or null field as missing, require_* refuse a missing field, and
 * optional_* return nullopt for it. Every refusal throws rpc::Error with BadRequest and a message
 * naming the field, which run_call seals as that call's error. Text length is counted in code
 * points and integers must be whole numbers inside an inclusive range.
 */
#include "rpc/input_reader.hpp"

#include <cmath>

#include "rpc/error.hpp"

namespace lumora::rpc {
namespace {

// The message is the one the user sees, so it names the field and the rule only.
[[noreturn]] void reject(const std::string& message) { throw Error(Code::BadRequest, message); }

std::string quoted(std::string_view field) { return "字段 " + std::string(field); }

bool is_absent(const wire::Value* value) {
    return value == nullptr || value->is(wire::Kind::Undefined) || value->is(wire::Kind::Null);
}

// The limit counts code points, not bytes, so a three-byte character counts once.
std::string checked_text(std::string_view field, const wire::Value& value, std::size_t max_chars) {
    if (!value.is(wire::Kind::String)) {
        reject(quoted(field) + " 必须是文本");
    }
    if (count_code_points(value.as_text()) > max_chars) {
        reject(quoted(field) + " 过长(最多 " + std::to_string(max_chars) + " 个字符)");
    }
    return value.as_text();
}

// The value must be a finite whole number: 3.0 passes, 2.5 and infinity are refused.
std::int64_t checked_int(std::string_view field, const wire::Value& value, std::int64_t min,
                         std::int64_t max) {
    if (!value.is(wire::Kind::Number) || !std::isfinite(value.as_number()) ||
        std::trunc(value.as_number()) != value.as_number()) {
        reject(quoted(field) + " 必须是整数");
    }
    const auto out_of_range = [&] {
        reject(quoted(field) + " 必须在 " + std::to_string(min) + " 到 " + std::to_string(max) +
               " 之间");
    };
    // 2^63 itself does not fit; everything below it in magnitude converts
    // exactly because it is already a whole number.
    constexpr double kLimit = 9223372036854775808.0;
    const double number = value.as_number();
    // -2^63 passes and converts to the int64 minimum, while 2^63 and anything larger is refused
    // before the cast.
    if (number < -kLimit || number >= kLimit) {
        out_of_range();
    }
    const auto whole = static_cast<std::int64_t>(number);
    // Both bounds are inclusive.
    if (whole < min || whole > max) {
        out_of_range();
    }
    return whole;
}

}  // namespace

// Counts each byte that is not a continuation byte (10xxxxxx), so each UTF-8 sequence counts once
// whatever its length.
std::size_t count_code_points(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

const InputReader& InputReader::require_object() const {
    if (!input_.is(wire::Kind::Object)) {
        reject("输入必须是对象");
    }
    return *this;
}

const wire::Value* InputReader::member(std::string_view field) const {
    // An undefined or null input reads as no fields at all, so optional getters return nullopt and
    // required ones report the field as missing.
    if (input_.is(wire::Kind::Undefined) || input_.is(wire::Kind::Null)) {
        return nullptr;
    }
    if (!input_.is(wire::Kind::Object)) {
        reject("输入必须是对象");
    }
    const wire::Value* value = input_.find(field);
    return is_absent(value) ? nullptr : value;
}

const wire::Value& InputReader::checked_member(std::string_view field) const {
    const wire::Value* value = member(field);
    if (value == nullptr) {
        reject("缺少" + quoted(field));
    }
    return *value;
}

// An empty string is refused here, while optional_string returns it as it is.
std::string InputReader::require_string(std::string_view field, std::size_t max_chars) const {
    std::string text = checked_text(field, checked_member(field), max_chars);
    if (text.empty()) {
        reject(quoted(field) + " 不能为空");
    }
    return text;
}

std::optional<std::string> InputReader::optional_string(std::string_view field,
                                                        std::size_t max_chars) const {
    const wire::Value* value = member(field);
    if (value == nullptr) {
        return std::nullopt;
    }
    return checked_text(field, *value, max_chars);
}

std::int64_t InputReader::require_int(std::string_view field, std::int64_t min,
                                      std::int64_t max) const {
    return checked_int(field, checked_member(field), min, max);
}

std::optional<std::int64_t> InputReader::optional_int(std::string_view field, std::int64_t min,
                                                      std::int64_t max) const {
    const wire::Value* value = member(field);
    if (value == nullptr) {
        return std::nullopt;
    }
    return checked_int(field, *value, min, max);
}

bool InputReader::require_bool(std::string_view field) const {
    const wire::Value& value = checked_member(field);
    if (!value.is(wire::Kind::Boolean)) {
        reject(quoted(field) + " 必须是布尔值");
    }
    return value.as_bool();
}

std::optional<bool> InputReader::optional_bool(std::string_view field) const {
    const wire::Value* value = member(field);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is(wire::Kind::Boolean)) {
        reject(quoted(field) + " 必须是布尔值");
    }
    return value->as_bool();
}

}  // namespace lumora::rpc
