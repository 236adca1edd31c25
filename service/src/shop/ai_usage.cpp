/*
 * Records one row per model call and answers the console's usage queries over those rows.
 * record_usage inserts a UsageRow, binding absent optional fields as NULL; the queries aggregate
 * in SQL and convert stored millionths to amounts with amount. usage_stats covers all time plus
 * the current UTC day, usage_calendar one UTC month by day and hour, usage_day one UTC day,
 * usage_history pages newest first, and usage_log_detail returns one row's step_prompt. Bounds are
 * UTC milliseconds, matching the unixepoch grouping in the SQL.
 */
#include "shop/ai_usage.hpp"

#include "rpc/error.hpp"
#include "wire/js_date.hpp"

namespace lumora::shop {
namespace {

// One UTC day in milliseconds, 86400000, the unit of every day bound below.
constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
constexpr double kMicros = 1e6;
constexpr std::int64_t kMaxHistoryLimit = 100;

// Converts stored millionths to an amount: 1500 gives 0.0015.
double amount(std::int64_t micros) { return static_cast<double>(micros) / kMicros; }

// Rounds down to the start of the UTC day, also before the epoch, because the double modulo keeps
// the remainder non-negative: -1 gives -1 - 86399999 = -86400000, where a plain % would leave -1 -
// (-1) = 0.
std::int64_t day_start(std::int64_t ms) { return ms - (((ms % kDayMs) + kDayMs) % kDayMs); }

// Milliseconds at the start of the UTC day "YYYY-MM-DD", or nothing when the
// text is not such a day.
std::optional<std::int64_t> day_of(const std::string& date) {
    // Only ten-character texts are parsed, so a month or day without its leading zero is refused
    // here.
    if (date.size() != 10) {
        return std::nullopt;
    }
    // Appending midnight with Z makes the parser read the start of that day in UTC, not local
    // time.
    const double ms = wire::detail::parse_date_text(date + "T00:00:00.000Z");
    if (ms != ms) {  // NaN: not a date
        return std::nullopt;
    }
    const auto start = static_cast<std::int64_t>(ms);
    // The parser rolls "02-30" over into March; a real day prints back the same.
    if (wire::detail::iso_date_text(ms).substr(0, 10) != date) {
        return std::nullopt;
    }
    return start;
}

// "YYYY-MM-01" for a year of four digits.
std::string month_text(std::int64_t year, std::int64_t month) {
    // Zero-pads the month, so month 3 gives -03-01 and month 12 gives -12-01; the year is not
    // padded, so only a four-digit year gives the ten characters day_of requires.
    return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month) + "-01";
}

// NULL becomes a JSON null rather than empty text, so the console can tell a missing value from an
// empty one; optional_int below does the same for integers.
wire::Value optional_text(store::Statement& q, int column) {
    return q.column_is_null(column) ? wire::Value(nullptr) : wire::Value(q.column_text(column));
}

wire::Value optional_int(store::Statement& q, int column) {
    return q.column_is_null(column) ? wire::Value(nullptr) : wire::Value(q.column_int(column));
}

// Runs a query without parameters and maps each row through row into one array element, keeping
// the query's order.
wire::Value grouped(store::Database& db, std::string_view sql,
                    const std::function<wire::Value(store::Statement&)>& row) {
    store::Statement q = db.prepare(sql);
    wire::Value list = wire::Value::array();
    while (q.step()) {
        list.items().push_back(row(q));
    }
    return list;
}

}  // namespace

// Parameters are bound by number, so each index must match its place in the column list.
void record_usage(store::Database& db, const UsageRow& row) {
    store::Statement insert = db.prepare(
        "INSERT INTO ai_usage (run_id, task, source, created_at, status, steps, source_ip, model,"
        " provider, input_tokens, output_tokens, cache_read_tokens, cost_micros, currency,"
        " duration_ms, first_token_ms, error, step_prompt)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
        "?18)");
    insert.bind_text(1, row.run_id)
        .bind_text(2, row.task)
        .bind_text(3, row.source)
        .bind_int(4, row.created_at)
        .bind_int(5, row.status)
        .bind_int(6, row.steps)
        .bind_text(8, row.model)
        .bind_text(9, row.provider)
        .bind_int(10, row.input_tokens)
        .bind_int(11, row.output_tokens)
        .bind_int(12, row.cache_read_tokens)
        .bind_int(13, row.cost_micros)
        .bind_text(14, row.currency)
        .bind_int(15, row.duration_ms);
    // Absent optional fields are bound as NULL, which optional_text and optional_int later return
    // as null.
    row.source_ip ? insert.bind_text(7, *row.source_ip) : insert.bind_null(7);
    row.first_token_ms ? insert.bind_int(16, *row.first_token_ms) : insert.bind_null(16);
    row.error ? insert.bind_text(17, *row.error) : insert.bind_null(17);
    row.step_prompt ? insert.bind_text(18, *row.step_prompt) : insert.bind_null(18);
    insert.run();
}

// Request input is ignored; now only fixes the start of the current UTC day for dayCost.
wire::Value usage_stats(store::Database& db, const rpc::InputReader&, std::int64_t now) {
    // COALESCE gives 0 on an empty table, where SUM would be NULL; aggregates without GROUP BY
    // always return one row, so one step is enough.
    store::Statement totals = db.prepare(
        "SELECT COUNT(*), COALESCE(SUM(input_tokens + output_tokens), 0),"
        " COALESCE(SUM(cache_read_tokens), 0), COALESCE(SUM(cost_micros), 0) FROM ai_usage");
    totals.step();
    // One element per stored currency, with the all-time sum and the sum since the start of the
    // current UTC day.
    store::Statement by_currency = db.prepare(
        "SELECT currency, SUM(cost_micros),"
        " SUM(CASE WHEN created_at >= ?1 THEN cost_micros ELSE 0 END)"
        " FROM ai_usage GROUP BY currency ORDER BY currency");
    by_currency.bind_int(1, day_start(now));
    wire::Value costs = wire::Value::array();
    while (by_currency.step()) {
        costs.items().push_back(
            wire::Value::object({{"currency", by_currency.column_text(0)},
                                 {"totalCost", amount(by_currency.column_int(1))},
                                 {"dayCost", amount(by_currency.column_int(2))}}));
    }
    return wire::Value::object({
        {"totalCalls", totals.column_int(0)},
        {"totalTokens", totals.column_int(1)},
        {"cacheReadTokens", totals.column_int(2)},
        {"totalCost", amount(totals.column_int(3))},
        {"costByCurrency", costs},
        {"providerUsage",
         grouped(db,
                 "SELECT provider, COUNT(*), SUM(status = 1), SUM(input_tokens + output_tokens),"
                 " SUM(cost_micros), MAX(currency) FROM ai_usage WHERE provider <> ''"
                 " GROUP BY provider ORDER BY COUNT(*) DESC, provider",
                 [](store::Statement& q) {
                     // SUM(status = 1) counts successful calls, as a comparison yields 1 or 0;
                     // rows with an empty provider are left out, and MAX(currency) picks one
                     // currency for a provider whose rows use both.
                     return wire::Value::object({{"provider", q.column_text(0)},
                                                 {"totalCalls", q.column_int(1)},
                                                 {"successCalls", q.column_int(2)},
                                                 {"totalTokens", q.column_int(3)},
                                                 {"totalCost", amount(q.column_int(4))},
                                                 {"currency", q.column_text(5)}});
                 })},
        {"sourceBreakdown",
         grouped(db,
                 "SELECT source, COUNT(*), SUM(input_tokens + output_tokens) FROM ai_usage"
                 " GROUP BY source ORDER BY COUNT(*) DESC, source",
                 [](store::Statement& q) {
                     return wire::Value::object({{"source", q.column_text(0)},
                                                 {"calls", q.column_int(1)},
                                                 {"tokens", q.column_int(2)}});
                 })},
        {"countryBreakdown",
         grouped(db,
                 "SELECT source_country, COUNT(*), SUM(input_tokens + output_tokens)"
                 " FROM ai_usage WHERE source_country IS NOT NULL"
                 " GROUP BY source_country ORDER BY COUNT(*) DESC, source_country",
                 [](store::Statement& q) {
                     // Rows with a NULL country are left out, so these counts can total less than
                     // totalCalls.
                     return wire::Value::object({{"country", q.column_text(0)},
                                                 {"totalCalls", q.column_int(1)},
                                                 {"totalTokens", q.column_int(2)}});
                 })},
    });
}

wire::Value usage_calendar(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    // Limiting year to 1970 to 9999 keeps the first day's text at four year digits.
    const std::int64_t year = in.require_int("year", 1970, 9999);
    const std::int64_t month = in.require_int("month", 1, 12);
    const std::string first = month_text(year, month);
    // The end bound is the first day of the next month, December rolling into January of the next
    // year; the queries use the half-open range from ≤ created_at < to.
    const std::string next = month == 12 ? month_text(year + 1, 1) : month_text(year, month + 1);
    const std::int64_t from = day_of(first).value_or(0);
    const std::int64_t to = day_of(next).value_or(from);
    // Every query below binds these same bounds as ?1 and ?2.
    const auto in_month = [&](std::string_view sql) {
        store::Statement q = db.prepare(sql);
        q.bind_int(1, from).bind_int(2, to);
        return q;
    };
    wire::Value days = wire::Value::array();
    // Milliseconds are divided to seconds for unixepoch, and rows are grouped by UTC calendar day;
    // days without calls produce no element.
    store::Statement d = in_month(
        "SELECT strftime('%Y-%m-%d', created_at / 1000, 'unixepoch') AS day, COUNT(*)"
        " FROM ai_usage WHERE created_at >= ?1 AND created_at < ?2 GROUP BY day ORDER BY day");
    while (d.step()) {
        days.items().push_back(
            wire::Value::object({{"date", d.column_text(0)}, {"totalCalls", d.column_int(1)}}));
    }
    wire::Value hours = wire::Value::array();
    // Labels are month/day and hour in UTC without a year, which still sorts correctly as text
    // within a single month.
    store::Statement h = in_month(
        "SELECT strftime('%m/%d %H:00', created_at / 1000, 'unixepoch') AS hour,"
        " SUM(input_tokens), SUM(output_tokens), SUM(cache_read_tokens), SUM(cost_micros)"
        " FROM ai_usage WHERE created_at >= ?1 AND created_at < ?2 GROUP BY hour ORDER BY hour");
    while (h.step()) {
        hours.items().push_back(wire::Value::object({{"hour", h.column_text(0)},
                                                     {"inputTokens", h.column_int(1)},
                                                     {"outputTokens", h.column_int(2)},
                                                     {"cacheReadTokens", h.column_int(3)},
                                                     {"cost", amount(h.column_int(4))}}));
    }
    wire::Value by_source = wire::Value::array();
    // The same hourly buckets split by source, one element per hour and source that has calls.
    store::Statement s = in_month(
        "SELECT strftime('%m/%d %H:00', created_at / 1000, 'unixepoch') AS hour, source,"
        " SUM(input_tokens + output_tokens) FROM ai_usage"
        " WHERE created_at >= ?1 AND created_at < ?2 GROUP BY hour, source ORDER BY hour, source");
    while (s.step()) {
        by_source.items().push_back(wire::Value::object({{"hour", s.column_text(0)},
                                                         {"source", s.column_text(1)},
                                                         {"totalTokens", s.column_int(2)}}));
    }
    return wire::Value::object({{"days", days}, {"hours", hours}, {"hoursBySource", by_source}});
}

wire::Value usage_day(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    // require_string caps the text at ten characters, and day_of then checks the format and that
    // the day exists.
    const std::optional<std::int64_t> start = day_of(in.require_string("date", 10));
    if (!start) {
        throw rpc::Error(rpc::Code::BadRequest, "date 必须是 YYYY-MM-DD 格式的日期");
    }
    store::Statement q = db.prepare(
        "SELECT COUNT(*), COALESCE(SUM(status = 1), 0), COALESCE(SUM(cost_micros), 0),"
        " COALESCE(SUM(input_tokens + output_tokens), 0), COALESCE(SUM(cache_read_tokens), 0),"
        " COALESCE(SUM(cache_write_tokens), 0) FROM ai_usage"
        " WHERE created_at >= ?1 AND created_at < ?2");
    // Covers one UTC day from start, half-open; COALESCE turns the sums into 0 for a day without
    // calls.
    q.bind_int(1, *start).bind_int(2, *start + kDayMs).step();
    return wire::Value::object({{"totalCalls", q.column_int(0)},
                                {"successCalls", q.column_int(1)},
                                {"cost", amount(q.column_int(2))},
                                {"totalTokens", q.column_int(3)},
                                {"cacheReadTokens", q.column_int(4)},
                                {"cacheWriteTokens", q.column_int(5)}});
}

wire::Value usage_history(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    // Page is zero-based and the offset is page × limit, so page 2 with limit 20 skips the 40
    // newest rows.
    const std::int64_t page = in.optional_int("page", 0, 1000000).value_or(0);
    const std::int64_t limit = in.optional_int("limit", 1, kMaxHistoryLimit).value_or(20);
    // Ordered by id, which AUTOINCREMENT never reuses, so newest means most recently inserted, not
    // latest created_at.
    store::Statement q = db.prepare(
        "SELECT id, run_id, task, source, created_at, status, steps, source_ip, source_country,"
        " model, provider, input_tokens, output_tokens, cost_micros, currency, duration_ms,"
        " first_token_ms, error FROM ai_usage ORDER BY id DESC LIMIT ?1 OFFSET ?2");
    q.bind_int(1, limit).bind_int(2, page * limit);
    wire::Value logs = wire::Value::array();
    while (q.step()) {
        logs.items().push_back(wire::Value::object({
            {"id", q.column_int(0)},
            {"run_id", optional_text(q, 1)},
            {"task", optional_text(q, 2)},
            {"source", q.column_text(3)},
            {"created_at", wire::Value::date(static_cast<double>(q.column_int(4)))},
            {"status", q.column_int(5)},
            {"steps", q.column_int(6)},
            {"source_ip", optional_text(q, 7)},
            {"source_country", optional_text(q, 8)},
            {"model", q.column_text(9)},
            {"provider", q.column_text(10)},
            {"input_tokens", q.column_int(11)},
            {"output_tokens", q.column_int(12)},
            {"total_tokens", q.column_int(11) + q.column_int(12)},
            {"cost", amount(q.column_int(13))},
            {"currency", q.column_text(14)},
            {"duration_ms", q.column_int(15)},
            {"first_token_ms", optional_int(q, 16)},
            {"error", optional_text(q, 17)},
        }));
    }
    // total counts every row, not just this page, so the console can size its pager.
    store::Statement count = db.prepare("SELECT COUNT(*) FROM ai_usage");
    count.step();
    return wire::Value::object({{"logs", logs}, {"total", count.column_int(0)}});
}

wire::Value usage_log_detail(store::Database& db, const rpc::InputReader& in, std::int64_t) {
    in.require_object();
    // step_prompt is left out of usage_history and fetched here per row; a NULL value comes back
    // as null and an unknown id as NotFound.
    store::Statement q = db.prepare("SELECT step_prompt FROM ai_usage WHERE id = ?1");
    if (!q.bind_int(1, in.require_int("id", 1, INT64_MAX)).step()) {
        throw rpc::Error(rpc::Code::NotFound, "记录不存在");
    }
    return wire::Value::object({{"step_prompt", optional_text(q, 0)}});
}

}  // namespace lumora::shop
