/*
 * Writes and reads the cursor text "<created_at>.<id>" and bounds page sizes: {1712, 42} becomes
 * "1712.42" and parses back to the same pair.
 */
#include "shop/paging.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace lumora::shop {

std::string cursor_text(const PageCursor& cursor) {
    return std::to_string(cursor.created_at) + "." + std::to_string(cursor.id);
}

std::optional<PageCursor> parse_cursor(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    // Splits at the first dot; both sides must read as decimal numbers, or the text is no cursor.
    const auto created_at = util::decimal<std::int64_t>(text.substr(0, dot));
    const auto id = util::decimal<std::int64_t>(text.substr(dot + 1));
    if (!created_at || !id) {
        return std::nullopt;
    }
    return PageCursor{*created_at, *id};
}

std::int64_t clamp_page_size(std::int64_t asked) {
    return std::clamp(asked, kMinPageSize, kMaxPageSize);
}

}  // namespace lumora::shop
