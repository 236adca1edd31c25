// Keyset paging for the customer's lists, newest first.
//
// A page ends at a row; the next page starts strictly after it in the order
// (created_at DESC, id DESC). The cursor handed to the page names that row
// as "<created_at>.<id>": the page only sends it back, and rows written in
// the meantime neither repeat nor push others off a page, as offsets would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::shop {

inline constexpr std::int64_t kMinPageSize = 1;
inline constexpr std::int64_t kMaxPageSize = 50;

struct PageCursor {
    std::int64_t created_at = 0;
    std::int64_t id = 0;
};

std::string cursor_text(const PageCursor& cursor);

// Nothing for text that is not a cursor of ours.
std::optional<PageCursor> parse_cursor(std::string_view text);

// The page size asked for, brought into [kMinPageSize, kMaxPageSize].
std::int64_t clamp_page_size(std::int64_t asked);

}  // namespace lumora::shop
