// Staff after-sales actions on a paid order: reissuing goods and resending
// the key mail.
//
// Each request carries the Idempotency-Key of the dialog it came from. The
// answer is kept under that key in the transaction that acted, so a double
// click or a retry gets the first answer and never hands out stock twice.
//
// Reissue: card-key products take the lines from the product's pool;
// account products take local stock (the variant's pool) and otherwise
// would buy from the supplier, which this stand-in cannot do, so the
// reissue fails with a record saying so. A failed reissue is recorded too,
// with its error, and takes nothing. Delivered lines are mailed to the
// buyer.
//
// Resend: the latest delivered reissue's lines, or else the original
// delivery, mailed again in the order's language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shop/idempotency.hpp"
#include "store/database.hpp"

namespace lumora::shop {

inline constexpr std::int64_t kMaxReissueNum = 100;
inline constexpr std::size_t kMaxReissueNoteChars = 500;

// Who acts, and the key of the dialog they act from.
struct StaffAction {
    std::int64_t admin_id = 0;
    std::string operator_email;
    std::string idempotency_key;
};

struct ReissueRequest {
    std::string order_id;
    std::int64_t num = 1;  // 1 to kMaxReissueNum
    std::optional<std::string> note;
};

// 200 {ok: true}; 409 {ok: false, error} when the order is unpaid or stock
// is short (the latter recorded as a failed reissue); 404 {ok: false, error}
// for an unknown order; 422 {error} for a key used with another request.
PlainAnswer reissue_order(store::Database& db, const StaffAction& action,
                          const ReissueRequest& request, std::int64_t now);

// 200 {ok: true, mode: "reissue" | "original"}; 409 {ok: false, error} when
// nothing was ever delivered; 404 {ok: false, error}; 422 as above.
PlainAnswer resend_delivery(store::Database& db, const StaffAction& action,
                            std::string_view order_id, std::int64_t now);

}  // namespace lumora::shop
