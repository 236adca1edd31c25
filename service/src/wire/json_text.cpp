/*
 * Reads JSON text into Value trees and writes strings as JSON string literals, following
 * JavaScript's JSON.parse and JSON.stringify. Reader walks the text with one cursor p_,
 * dispatching from value() to object, array, string and number. On any grammar error it throws
 * FormatError carrying p_'s byte offset, and it counts container depth against kMaxNesting.
 * Strings are copied in raw runs between escapes, and decode_utf8 checks non-ASCII bytes so
 * invalid sequences become U+FFFD. append_json_string runs the same decoder with surrogates
 * allowed, so the internal ED A0..BF form is escaped or rejoined into pairs.
 */
#include "wire/json_text.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "wire/js_number.hpp"
#include "wire/js_object.hpp"
#include "wire/typed_json.hpp"

namespace lumora::wire::detail {

namespace {

// Surrogate is reachable only when surrogates are allowed, because otherwise ED is capped at 9F.
enum class Utf8 { Ok, Surrogate, Invalid };

struct Decoded {
    std::uint32_t code_point;
    std::size_t length;  // bytes consumed; for Invalid, the bytes one U+FFFD replaces
    Utf8 status;
};

// One UTF-8 sequence starting at a byte >= 0x80, decoded as the WHATWG
// decoder does (an invalid sequence is replaced as a maximal subpart). With
// allow_surrogates, ED A0..BF xx is taken as an encoded lone surrogate.
Decoded decode_utf8(const unsigned char* p, const unsigned char* end, bool allow_surrogates) {
    const unsigned char lead = *p;
    std::size_t need = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    std::uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0Fu;
        // E0 requires a second byte from A0, which rejects overlong three-byte forms. ED capped at
        // 9F rejects D800..DFFF unless surrogates are allowed.
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED && !allow_surrogates) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07u;
        // F0 from 90 rejects overlong four-byte forms, and F4 up to 8F keeps code points at or
        // below U+10FFFF.
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
    } else {
        // C0, C1, F5..FF and stray continuation bytes are each one invalid byte.
        return {0xFFFD, 1, Utf8::Invalid};
    }
    std::size_t i = 1;
    for (; i <= need; ++i) {
        // A failure at byte i reports length i, the bytes accepted so far. "E2 82" at the end is
        // one U+FFFD for two bytes; E0 80 is one U+FFFD for E0 alone, leaving 80 to fail by
        // itself.
        if (p + i >= end) return {0xFFFD, i, Utf8::Invalid};
        const unsigned char c = p[i];
        if (c < lower || c > upper) return {0xFFFD, i, Utf8::Invalid};
        // Only the second byte has a narrowed range; later ones take the full 80..BF.
        lower = 0x80;
        upper = 0xBF;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return {cp, need + 1, Utf8::Surrogate};
    return {cp, need + 1, Utf8::Ok};
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Also the encoding of a lone surrogate.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char kHex[] = "0123456789abcdef";

void append_unit_escape(std::string& out, std::uint32_t unit) {
    out += "\\u";
    out += kHex[(unit >> 12) & 0xF];
    out += kHex[(unit >> 8) & 0xF];
    out += kHex[(unit >> 4) & 0xF];
    out += kHex[unit & 0xF];
}

[[noreturn]] void fail(const std::string& message) { throw FormatError(message); }

class Reader {
public:
    explicit Reader(std::string_view text)
        : begin_(reinterpret_cast<const unsigned char*>(text.data())),
          p_(begin_),
          end_(begin_ + text.size()) {}

    // One value with optional JSON white space must fill the whole text, so "1 2" fails at offset
    // 2.
    Value document() {
        skip_space();
        Value v = value(0);
        skip_space();
        if (p_ != end_) error("unexpected text after the value");
        return v;
    }

private:
    [[noreturn]] void error(const char* what) const {
        // The offset is p_ minus the text start, so callers leave or move p_ onto the offending
        // byte first.
        fail("Invalid JSON at offset " + std::to_string(p_ - begin_) + ": " + what);
    }

    // Only JSON's four white space bytes; the wider JavaScript set used by js_trim does not apply.
    void skip_space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    // Advances only on a full match, so "tru" leaves p_ in place for value()'s error.
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
        if (std::string_view(reinterpret_cast<const char*>(p_), word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    // Each container adds one before check_depth, so a top-level array is depth 1.
    Value value(int depth) {
        if (p_ >= end_) error("unexpected end of text");
        switch (*p_) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"':
                return Value(string());
            case 't':
                if (literal("true")) return Value(true);
                break;
            case 'f':
                if (literal("false")) return Value(false);
                break;
            case 'n':
                if (literal("null")) return Value(nullptr);
                break;
            default:
                // A number starts with '-' or a digit; '+' and '.' fall through to the error.
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return Value(number());
                break;
        }
        // Reached for any other byte and for a failed true/false/null match.
        error("unexpected character");
    }

    void check_depth(int depth) const {
        if (depth > kMaxNesting) {
            fail("Invalid JSON: nested deeper than " + std::to_string(kMaxNesting) + " levels");
        }
    }

    Value array(int depth) {
        check_depth(depth);
        ++p_;
        std::vector<Value> items;
        skip_space();
        // Handled apart because the loop needs a value after '[' and after each ',', so "[1,]"
        // fails in value().
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return Value::array(std::move(items));
        }
        for (;;) {
            skip_space();
            items.push_back(value(depth));
            skip_space();
            if (p_ >= end_) error("unexpected end of text in an array");
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == ']') {
                ++p_;
                return Value::array(std::move(items));
            }
            error("expected ',' or ']'");
        }
    }

    Value object(int depth) {
        check_depth(depth);
        ++p_;
        std::vector<std::pair<std::string, Value>> members;
        skip_space();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            return Value::object(std::move(members));
        }
        for (;;) {
            skip_space();
            // Member names must be quoted strings.
            if (p_ >= end_ || *p_ != '"') error("expected a member name");
            std::string key = string();
            skip_space();
            if (p_ >= end_ || *p_ != ':') error("expected ':'");
            ++p_;
            skip_space();
            Value v = value(depth);
            members.emplace_back(std::move(key), std::move(v));
            skip_space();
            if (p_ >= end_) error("unexpected end of text in an object");
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == '}') {
                ++p_;
                // Value::object applies JSON.parse's rules: the last of
                // duplicate keys wins, and keys enumerate as in JavaScript.
                return Value::object(std::move(members));
            }
            error("expected ',' or '}'");
        }
    }

    // Reads four hex digits of either case into one UTF-16 unit. On a bad digit it steps p_ back
    // so the error offset names that digit.
    std::uint32_t hex4() {
        if (end_ - p_ < 4) error("truncated \\u escape");
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = *p_++;
            unit <<= 4;
            if (c >= '0' && c <= '9') {
                unit |= c - '0';
            } else if (c >= 'a' && c <= 'f') {
                unit |= c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                unit |= c - 'A' + 10;
            } else {
                --p_;
                error("invalid \\u escape");
            }
        }
        return unit;
    }

    std::string string() {
        ++p_;  // opening quote
        std::string out;
        // run marks where untranslated bytes begin. flush copies run..p_ in one append, so plain
        // text is never copied byte by byte.
        const unsigned char* run = p_;
        auto flush = [&] {
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
        };
        for (;;) {
            if (p_ >= end_) error("unterminated string");
            const unsigned char c = *p_;
            if (c == '"') {
                flush();
                ++p_;
                return out;
            }
            // Raw bytes 00..1F must be escaped inside JSON strings.
            if (c < 0x20) error("control character in a string");
            if (c < 0x80 && c != '\\') {
                ++p_;
                continue;
            }
            if (c >= 0x80) {
                // Surrogates are not allowed here, so raw ED A0..BF bytes fail and each becomes
                // U+FFFD, as in a WHATWG decoder.
                const Decoded d = decode_utf8(p_, end_, false);
                if (d.status == Utf8::Ok) {
                    p_ += d.length;
                    continue;
                }
                flush();
                // U+FFFD as UTF-8, replacing d.length input bytes.
                out += "\xEF\xBF\xBD";
                p_ += d.length;
                run = p_;
                continue;
            }
            // Escape.
            flush();
            ++p_;
            if (p_ >= end_) error("unterminated escape");
            const unsigned char e = *p_++;
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t unit = hex4();
                    if (unit >= 0xD800 && unit <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' &&
                        p_[1] == 'u') {
                        const unsigned char* save = p_;
                        p_ += 2;
                        const std::uint32_t low = hex4();
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            // Not a low surrogate: rewind so the next loop decodes that escape by
                            // itself, leaving this high surrogate lone.
                            p_ = save;
                        }
                    }
                    // A lone surrogate is stored as its three-byte ED form, matching how
                    // JavaScript strings are held here.
                    append_utf8(out, unit);
                    break;
                }
                default:
                    --p_;
                    error("invalid escape");
            }
            // Raw copying resumes after the escape.
            run = p_;
        }
    }

    // Checks JSON's number grammar by hand (no '+', no leading zeros, digits required after '.'
    // and 'e'), then converts the matched span with json_number_value.
    double number() {
        const unsigned char* start = p_;
        auto digit = [&] { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; };
        if (*p_ == '-') ++p_;
        if (!digit()) error("invalid number");
        // A leading 0 is the whole integer part. For "012" this returns 0, and the caller then
        // fails on the '1'.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (digit()) ++p_;
        }
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digit()) error("invalid number");
            while (digit()) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digit()) error("invalid number");
            while (digit()) ++p_;
        }
        return json_number_value(std::string_view(reinterpret_cast<const char*>(start),
                                                  static_cast<std::size_t>(p_ - start)));
    }

    const unsigned char* begin_;
    const unsigned char* p_;
    const unsigned char* end_;
};

}  // namespace

bool parse_array_index(std::string_view key, std::uint32_t& index) {
    // More than ten digits is always above the bound, and ten fit in uint64 without overflow.
    if (key.empty() || key.size() > 10) return false;
    // "0" is an index but "01" is not.
    if (key.size() > 1 && key[0] == '0') return false;
    std::uint64_t v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // 4294967294 is 2^32 - 2, so "4294967295" is an ordinary key.
    if (v > 4'294'967'294ULL) return false;
    index = static_cast<std::uint32_t>(v);
    return true;
}

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    const unsigned char* run = p;
    auto flush = [&] {
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    };
    while (p < end) {
        const unsigned char c = *p;
        // Printable ASCII other than quote and backslash passes raw, DEL (0x7F) included.
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            // Surrogates are allowed so the internal ED A0..BF form is recognised instead of
            // replaced.
            const Decoded d = decode_utf8(p, end, true);
            if (d.status == Utf8::Ok) {
                p += d.length;
                continue;
            }
            flush();
            if (d.status == Utf8::Invalid) {
                out += "\xEF\xBF\xBD";
                p += d.length;
            } else {
                // A lone surrogate, unless a low one follows right away: then
                // the two are one character, written raw.
                bool paired = false;
                // Six bytes must remain: three for this high surrogate and three for a low one.
                if (d.code_point <= 0xDBFF && end - p >= 6) {
                    const Decoded next = decode_utf8(p + 3, end, true);
                    // Decoding at p + 3 checks that the next three bytes are a low surrogate; a
                    // high one after a high one stays lone.
                    if (next.status == Utf8::Surrogate && next.code_point >= 0xDC00) {
                        append_utf8(out, 0x10000 + ((d.code_point - 0xD800) << 10) +
                                             (next.code_point - 0xDC00));
                        // ED A0 BD ED B8 80 (D83D, DE00) becomes F0 9F 98 80, the four-byte form
                        // of U+1F600.
                        p += 6;
                        paired = true;
                    }
                }
                if (!paired) {
                    append_unit_escape(out, d.code_point);
                    p += 3;
                }
            }
            run = p;
            continue;
        }
        flush();
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                append_unit_escape(out, c);
                break;
        }
        ++p;
        run = p;
    }
    flush();
    out += '"';
}

// Each call builds a fresh Reader, whose only state is its cursor into text.
Value parse_json(std::string_view text) { return Reader(text).document(); }

}  // namespace lumora::wire::detail
