// Small readers shared by the catalogue's queries: turning result columns
// into the values the page reads.
#pragma once

#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop::rows {

// The column's text, or null when the column is NULL.
inline wire::Value text_or_null(const store::Statement& row, int column) {
    if (row.column_is_null(column)) {
        return wire::Value(nullptr);
    }
    return wire::Value(row.column_text(column));
}

// {labelZh, labelEn, labelJa, labelKo} from four columns starting at `first`.
inline wire::Value labels(const store::Statement& row, int first) {
    return wire::Value::object({
        {"labelZh", wire::Value(row.column_text(first))},
        {"labelEn", wire::Value(row.column_text(first + 1))},
        {"labelJa", text_or_null(row, first + 2)},
        {"labelKo", text_or_null(row, first + 3)},
    });
}

}  // namespace lumora::shop::rows
