/*
 * Tests ProgressSchedule, which decides at which cumulative byte counts a download reports
 * progress, and progress_payload, which turns a count pair into JSON. events_for replays chunks
 * the way the downloader does: it keeps the starting count, then the count after each add that
 * returns true. The table shows an event at the start, one whenever at least 256 KiB more has
 * arrived since the last event, and one on reaching a declared length.
 */
#include "update/progress.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace lumora::update {
namespace {

struct ScheduleCase {
    std::string name;
    std::uint64_t total;
    std::vector<std::uint64_t> chunks;
    std::vector<std::uint64_t> emitted;  // downloaded of each event, the first (0) included
};

// The events a download of these chunks sends, as the downloader sends them.
std::vector<std::uint64_t> events_for(const ScheduleCase& c) {
    ProgressSchedule schedule(c.total);
    // The schedule's starting progress is the first event, before any chunk, so every expected
    // list begins with 0.
    std::vector<std::uint64_t> out{schedule.progress().downloaded};
    for (const auto chunk : c.chunks) {
        if (schedule.add(chunk)) {
            // The total reported never changes from the one given to the constructor.
            EXPECT_EQ(schedule.progress().total, c.total);
            out.push_back(schedule.progress().downloaded);
        }
    }
    return out;
}

// Splits total into size-byte chunks with a shorter last one: 600000 by 65536 gives nine full
// chunks and one of 10176, and a total of 0 gives none.
std::vector<std::uint64_t> chunks_of(std::uint64_t total, std::uint64_t size) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t left = total; left > 0; left -= std::min(left, size)) {
        out.push_back(std::min(left, size));
    }
    return out;
}

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, EmitsAtTheStartEveryStepAndTheKnownEnd) {
    EXPECT_EQ(events_for(GetParam()), GetParam().emitted);
}

constexpr std::uint64_t KiB = 1024;

// Worked cases. For uneven chunks, 200 KiB is short of a step and 300 KiB passes it; the next
// event needs 256 KiB more, reached at 556 KiB, so one extra byte reports nothing. 512 KiB known
// is both a step and the end and is reported once. With 100 declared, 60 is silent and 120 is
// reported as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, Schedule,
    ::testing::Values(
        ScheduleCase{"known_length_in_64k_chunks",
                     600000,
                     chunks_of(600000, 64 * KiB),
                     {0, 262144, 524288, 600000}},
        ScheduleCase{
            "no_length_in_64k_chunks", 0, chunks_of(600000, 64 * KiB), {0, 262144, 524288}},
        ScheduleCase{
            "no_length_exact_steps", 0, chunks_of(512 * KiB, 64 * KiB), {0, 262144, 524288}},
        ScheduleCase{"known_length_smaller_than_a_step", 1000, {400, 600}, {0, 1000}},
        ScheduleCase{"known_length_ending_on_a_step",
                     512 * KiB,
                     chunks_of(512 * KiB, 64 * KiB),
                     {0, 262144, 524288}},
        ScheduleCase{"uneven_chunks_count_from_the_last_event",
                     0,
                     {200 * KiB, 100 * KiB, 200 * KiB, 56 * KiB, 1},
                     {0, 300 * KiB, 556 * KiB}},
        ScheduleCase{"one_big_chunk", 0, {3 * 256 * KiB}, {0, 768 * KiB}},
        ScheduleCase{"more_than_declared_still_reports", 100, {60, 60}, {0, 120}},
        ScheduleCase{"empty_chunks_report_nothing", 0, {0, 0}, {0}},
        ScheduleCase{"known_length_empty_body", 5, {}, {0}}),
    [](const auto& info) { return info.param.name; });

// Keys come out with downloaded before total, and zero values are written out, not dropped.
TEST(ProgressPayload, HasDownloadedThenTotal) {
    EXPECT_EQ(progress_payload({262144, 600000}).dump(), R"({"downloaded":262144,"total":600000})");
    EXPECT_EQ(progress_payload({0, 0}).dump(), R"({"downloaded":0,"total":0})");
}

}  // namespace
}  // namespace lumora::update
