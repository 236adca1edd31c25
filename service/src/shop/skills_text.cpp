// The pure text side of skills: paths, slugs, "SKILL.md" and file types.
#include <cstdint>
#include <string>
#include <vector>

#include "shop/skills.hpp"
#include "shop/uploads.hpp"

namespace lumora::shop {
namespace {

// Tab, newline and carriage return count as control characters here too, so a caller that allows
// them has to make that exception itself.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Splits on '\n' and drops one '\r' before it, so "a\r\nb\n" gives ["a", "b"]. A final newline
// adds no empty line, and an empty text gives no lines. The views point into the caller's text,
// which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A front-matter value: quotes removed ("..." with its escapes, '...' with
// doubled quotes), otherwise the text as it stands.
std::string scalar(std::string_view raw) {
    // A value is unquoted only when its first and last characters are the same quote, so "\"abc"
    // keeps its quote as ordinary text.
    const std::string_view v = skill_trimmed(raw);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        std::string out;
        for (std::size_t i = 1; i + 1 < v.size(); ++i) {
            if (v[i] == '\\' && i + 2 < v.size()) {
                const char next = v[++i];
                out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
            } else {
                out.push_back(v[i]);
            }
        }
        return out;
    }
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') {
        std::string out;
        for (std::size_t i = 1; i + 1 < v.size(); ++i) {
            out.push_back(v[i]);
            // A doubled single quote collapses to one, so 'it''s' gives it's.
            if (v[i] == '\'' && v[i + 1] == '\'') {
                ++i;
            }
        }
        return out;
    }
    return std::string(v);
}

// Whether a value must be written quoted to read back as the same text.
bool needs_quotes(std::string_view v) {
    // Empty text and text with blank edges must be quoted, because scalar trims an unquoted value
    // and would lose them.
    if (v.empty() || v != skill_trimmed(v)) {
        return true;
    }
    // Colons, comment signs, quotes, backslashes or line breaks anywhere, or a leading indicator
    // such as '-', '[' or '&', force quotes so the value reads back as plain text.
    return v.find_first_of(":#\"'\n\r\t\\") != std::string_view::npos ||
           std::string_view("-?|>&*!%@`[]{},").find(v.front()) != std::string_view::npos;
}

std::string quoted(std::string_view v) {
    if (!needs_quotes(v)) {
        return std::string(v);
    }
    std::string out = "\"";
    // The escapes mirror what scalar decodes: a quote or backslash gets a backslash, newline and
    // tab become \n and \t, and carriage returns are dropped.
    for (const char c : v) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c != '\r') {
            out.push_back(c);
        }
    }
    return out + "\"";
}

}  // namespace

// Returns a view into the input, not a copy. An empty or all-blank text gives an empty view.
std::string_view skill_trimmed(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// Gives a "/"-separated relative path, or an empty string when a control character is found or no
// segment is left. For example " a\.\b//../c " becomes "a/b/c": backslashes turn into slashes,
// each segment is trimmed, and empty, "." and ".." segments are dropped rather than resolved.
std::string normalise_skill_path(std::string_view path) {
    for (const char c : path) {
        // Tab, newline and carriage return pass here because trimming may remove them at the
        // edges. One left inside a segment is caught by the segment check below.
        if (is_control(static_cast<unsigned char>(c)) && c != '\t' && c != '\n' && c != '\r') {
            return {};
        }
    }
    std::string unified(skill_trimmed(path));
    for (char& c : unified) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string out;
    std::string_view rest = unified;
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = skill_trimmed(rest.substr(0, slash));
        if (!segment.empty() && segment != "." && segment != "..") {
            for (const char c : segment) {
                if (is_control(static_cast<unsigned char>(c))) {
                    return {};
                }
            }
            if (!out.empty()) {
                out.push_back('/');
            }
            out += segment;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    return out;
}

// Lowercase ASCII letters and digits are kept and other characters collapse into single hyphens.
// "My Cool_Skill!" gives "my-cool-skill", and a name with no ASCII letter or digit gives "skill".
std::string skill_slug_base(std::string_view name) {
    std::string slug;
    for (const char raw : name) {
        const auto c = static_cast<unsigned char>(raw);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug.push_back(static_cast<char>(c));
        } else if (c >= 'A' && c <= 'Z') {
            slug.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if (!slug.empty() && slug.back() != '-') {
            slug.push_back('-');
        }
        // The 60-character cap may stop on a hyphen; the loop below then strips it.
        if (slug.size() >= 60) {
            break;
        }
    }
    while (!slug.empty() && slug.back() == '-') {
        slug.pop_back();
    }
    return slug.empty() ? "skill" : slug;
}

SkillMarkdown parse_skill_markdown(std::string_view text) {
    // A three-byte leading prefix is removed so that the first line can still equal "---".
    if (text.starts_with("\xef\xbb\xbf")) {
        text.remove_prefix(3);
    }
    SkillMarkdown out;
    const std::vector<std::string_view> lines = lines_of(text);
    std::size_t close = 0;
    if (!lines.empty() && skill_trimmed(lines[0]) == "---") {
        for (std::size_t i = 1; i < lines.size() && close == 0; ++i) {
            if (skill_trimmed(lines[i]) == "---") {
                close = i;
            }
        }
    }
    if (close == 0) {
        out.body = std::string(skill_trimmed(text));
        return out;
    }
    for (std::size_t i = 1; i < close; ++i) {
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.starts_with(' ') || line.starts_with('\t')) {
            continue;
        }
        const std::string_view key = skill_trimmed(line.substr(0, colon));
        std::string value = scalar(line.substr(colon + 1));
        // A block scalar ("|" keeps the lines, ">" folds them into one).
        if (value == "|" || value == ">" || value == "|-" || value == ">-") {
            const bool keep_lines = value.front() == '|';
            value.clear();
            while (i + 1 < close && (lines[i + 1].starts_with(' ') ||
                                     lines[i + 1].starts_with('\t') || lines[i + 1].empty())) {
                const std::string_view part = skill_trimmed(lines[++i]);
                if (!value.empty()) {
                    value.push_back(keep_lines ? '\n' : ' ');
                }
                value += part;
            }
            value = std::string(skill_trimmed(value));
        }
        // Keys other than name and description are ignored, and a repeated key keeps its last
        // value.
        if (key == "name") {
            out.name = value;
        } else if (key == "description") {
            out.description = value;
        }
    }
    std::string body;
    for (std::size_t i = close + 1; i < lines.size(); ++i) {
        body += lines[i];
        body.push_back('\n');
    }
    out.body = std::string(skill_trimmed(body));
    return out;
}

std::string build_skill_markdown(std::string_view name, std::string_view description,
                                 std::string_view instructions) {
    // Writes the layout that parse_skill_markdown reads, quoting only where needed, so the name
    // and description read back unchanged.
    return "---\nname: " + quoted(name) + "\ndescription: " + quoted(description) + "\n---\n\n" +
           std::string(skill_trimmed(instructions)) + "\n";
}

// Accepts UTF-8 without NUL bytes and rebuilds each code point, refusing overlong forms, values
// above 0x10FFFF and surrogates. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80 and
// passes. C0 80 gives 0, which fails. Empty input is text.
bool is_text_content(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c == 0) {
            return false;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1fU;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0fU;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07U;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is refused.
        if (i + extra >= bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xc0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3fU);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// Image detection runs before the signature checks, and plain text is tried last. Empty bytes pass
// the text check.
std::string sniff_skill_mime(std::string_view bytes) {
    if (const std::optional<ImageType> image = sniff_image(bytes)) {
        return std::string(image->mime);
    }
    if (bytes.starts_with("%PDF-")) {
        return "application/pdf";
    }
    if (bytes.starts_with(std::string_view("PK\x03\x04", 4))) {
        return "application/zip";
    }
    if (is_text_content(bytes)) {
        return "text/plain";
    }
    return "application/octet-stream";
}

}  // namespace lumora::shop
