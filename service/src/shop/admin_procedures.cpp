/*
 * Turns raw console input into typed filters and registers the staff-only query procedures. Small
 * readers validate each field and throw BAD_REQUEST on a bad value: filter_text, choice,
 * page_size, cursor_id and day. dashboard, order_list, reconcile_page and detail assemble their
 * arguments from these readers and hand off to the sales, order and reconcile modules.
 * register_admin_procedures wraps every handler in staff_only with the shared runtime; each
 * handler receives the database, the input and the current time.
 */
#include "shop/admin_procedures.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "rpc/error.hpp"
#include "rpc/input_reader.hpp"
#include "shop/account_input.hpp"
#include "shop/admin_guard.hpp"
#include "shop/admin_orders.hpp"
#include "shop/admin_presence.hpp"
#include "shop/admin_sales.hpp"
#include "shop/reconcile.hpp"
#include "shop/shop_days.hpp"
#include "store/store.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

constexpr std::size_t kMaxFilterChars = 254;
// 2^53 is the largest integer a double holds exactly, so ids that travel as JSON numbers stay
// exact up to this bound.
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;
constexpr std::array<std::string_view, 4> kChannels{"balance", "weixin", "onchain", "nowpayments"};
constexpr std::array<std::string_view, 4> kFulfilStates{"processing", "delivered", "failed",
                                                        "refunded"};

// A text filter, trimmed; left out when absent or blank.
std::optional<std::string> filter_text(const rpc::InputReader& in, std::string_view field) {
    // Text longer than kMaxFilterChars is handled by the reader. After trimming, a value like "  "
    // means no filter at all.
    const std::optional<std::string> text = in.optional_string(field, kMaxFilterChars);
    if (!text) {
        return std::nullopt;
    }
    std::string kept(util::trimmed(*text));
    return kept.empty() ? std::nullopt : std::optional<std::string>(std::move(kept));
}

// One of the allowed values, or left out.
template <std::size_t N>
std::optional<std::string> choice(const rpc::InputReader& in, std::string_view field,
                                  const std::array<std::string_view, N>& allowed) {
    std::optional<std::string> value = filter_text(in, field);
    // The match is exact and case-sensitive after trimming, so " weixin " passes but "Weixin" is
    // refused. A blank value becomes nullopt and skips the check.
    if (value && std::find(allowed.begin(), allowed.end(), *value) == allowed.end()) {
        throw rpc::Error("BAD_REQUEST", std::string(field) + " 的取值不受支持");
    }
    return value;
}

std::int64_t page_size(const rpc::InputReader& in) {
    // With no limit, the page size is kAdminPageDefault (20); any given value is read against the
    // bounds 1..kAdminPageMax.
    return in.optional_int("limit", 1, kAdminPageMax).value_or(kAdminPageDefault);
}

// A page cursor handed out earlier: an internal id, as a number or its
// decimal text.
std::optional<std::int64_t> cursor_id(const rpc::InputReader& in, std::string_view field) {
    // A cursor is accepted either as text or as a number; a missing member means the first page.
    const wire::Value* value = in.member(field);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is(wire::Kind::String)) {
        const std::string& text = value->as_text();
        std::int64_t id = 0;
        // At most 16 digits keeps the value below 10^16, well inside int64, so std::stoll cannot
        // overflow. "" and "12a" fail the digit test, and "0" passes it but is refused by the id
        // >= 1 check.
        const bool digits = !text.empty() && text.size() <= 16 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
            id = std::stoll(text);
        }
        if (digits && id >= 1) {
            return id;
        }
        throw rpc::Error("BAD_REQUEST", std::string(field) + " 不是有效的分页游标");
    }
    // Any non-text value goes through the reader's integer check with range 1..kMaxId.
    return in.optional_int(field, 1, kMaxId);
}

std::optional<std::int64_t> day(const rpc::InputReader& in, std::string_view field, bool required) {
    // A required date is capped at 10 characters, the length of YYYY-MM-DD. An optional one goes
    // through filter_text, so a blank value means no bound.
    const std::optional<std::string> text =
        required ? std::optional<std::string>(in.require_string(field, 10))
                 : filter_text(in, field);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> start = parse_shop_day(*text);
    if (!start) {
        throw rpc::Error("BAD_REQUEST", std::string(field) + " 必须是 YYYY-MM-DD 格式的日期");
    }
    return start;
}

wire::Value dashboard(store::Database& db, const rpc::InputReader& in, std::int64_t now) {
    const std::int64_t days = in.optional_int("days", 1, 90).value_or(kDefaultSalesDays);
    // The reader allows 1..90, and only 7, 30 and 90 are kept beyond that, so 14 is refused here.
    // With no value, kDefaultSalesDays (30) is used.
    if (days != 7 && days != 30 && days != 90) {
        throw rpc::Error("BAD_REQUEST", "days 必须是 7、30 或 90");
    }
    return sales_dashboard(db, days, now);
}

wire::Value order_list(store::Database& db, const rpc::InputReader& in) {
    AdminOrderFilter filter;
    filter.email = filter_text(in, "email");
    filter.order_id = filter_text(in, "orderId");
    filter.category = filter_text(in, "category");
    filter.subcategory = filter_text(in, "subcategory");
    filter.limit = page_size(in);
    filter.before_id = cursor_id(in, "beforeId");
    return admin_order_list(db, filter);
}

wire::Value reconcile_page(store::Database& db, const rpc::InputReader& in) {
    ReconcileFilter filter;
    filter.channel = choice(in, "channel", kChannels);
    filter.fulfill_status = choice(in, "fulfillStatus", kFulfilStates);
    filter.from = day(in, "from", false);
    filter.to = day(in, "to", false);
    filter.limit = page_size(in);
    filter.cursor = cursor_id(in, "cursor");
    return reconcile_list(db, filter);
}

wire::Value detail(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    // require_object runs first, so a non-object input fails before orderId is read.
    std::optional<wire::Value> found = reconcile_detail(db, in.require_int("orderId", 1, kMaxId));
    if (!found) {
        throw rpc::Error("NOT_FOUND", "没有这笔直连订单");
    }
    return std::move(*found);
}

}  // namespace

void register_admin_procedures(rpc::Router& router,
                               const std::shared_ptr<const OrderRuntime>& runtime) {
    // A missing runtime fails at registration rather than on the first staff call.
    if (!runtime) {
        throw std::invalid_argument("staff procedures need a runtime");
    }
    router.query("orders.salesDashboard", staff_only(runtime, dashboard));
    router.query(
        "orders.salesByDay",
        staff_only(runtime, [](store::Database& db, const rpc::InputReader& in, std::int64_t) {
            // Dereferencing is sound because day with required = true either returns a value or
            // throws.
            return sales_by_day(db, *day(in, "date", true));
        }));
    router.query("orders.onlinePresence",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader&,
                                        std::int64_t now) { return online_presence(db, now); }));
    router.query("orders.adminOrderList",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader& in,
                                        std::int64_t) { return order_list(db, in); }));
    router.query("reconcile.list",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader& in,
                                        std::int64_t) { return reconcile_page(db, in); }));
    router.query("reconcile.detail",
                 staff_only(runtime, [](store::Database& db, const rpc::InputReader& in,
                                        std::int64_t) { return detail(db, in); }));
}

}  // namespace lumora::shop
