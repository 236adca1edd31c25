// The live stock a supplier reports for one of its items. The suppliers sit
// outside this machine: a real client answers from the supplier's API, the
// demo from a stand-in that always gives the same figure for an item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace lumora::shop {

class SupplierStockSource {
public:
    virtual ~SupplierStockSource() = default;
    // The item's live stock, or nothing when the supplier cannot tell now.
    virtual std::optional<std::int64_t> live_stock(std::string_view supplier_code,
                                                   std::int64_t external_id) = 0;
};

// The demo's supplier: a stock between 0 and 199 that depends only on the
// item's id.
class DemoSupplierStock final : public SupplierStockSource {
public:
    std::optional<std::int64_t> live_stock(std::string_view supplier_code,
                                           std::int64_t external_id) override;
};

// The item's supplier code, or nothing for an unknown item.
std::optional<std::string> supplier_of_item(store::Database& db, std::int64_t external_id);

// Keeps the figure as the item's direct stock.
void record_direct_stock(store::Database& db, std::int64_t external_id, std::int64_t stock);

}  // namespace lumora::shop
