// Range requests over HTTP: one part of a page file at most, and none at all
// of the service's own answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "test_support.hpp"

namespace lumora::testing {
namespace {

// 1000 bytes, each telling its own position.
std::string numbered_file() {
    // Each pass appends one digit, so the loop stops at exactly 1000 bytes and the byte at
    // position p is the digit p % 10; position 995, for instance, holds '5'.
    std::string text;
    for (int i = 0; text.size() < 1000; ++i) {
        text += std::to_string(i % 10);
    }
    return text;
}

// "bytes=0-,0-,...": the same whole file asked for `times` times over.
std::string repeated_ranges(int times) {
    // The first range carries the unit and each later one adds ",0-", so repeated_ranges(3) gives
    // "bytes=0-,0-,0-", and any times below 2 gives the single range.
    std::string field = "bytes=0-";
    for (int i = 1; i < times; ++i) {
        field += ",0-";
    }
    return field;
}

// One row of the table; name also becomes the generated test name, so it holds letters only.
struct RangeCase {
    std::string name;
    std::string target;
    std::string range;
    int status;
    std::string content_range;  // for 206 and 416; the part sent is read from it
};

// Lets gtest show the row's name in failure messages instead of its bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class Ranges : public ::testing::TestWithParam<RangeCase> {
protected:
    // One directory and one service serve every row of the suite; they are built once, before the
    // first row.
    static void SetUpTestSuite() {
        page_ = new TempDir();
        page_->write("index.html", "<!doctype html><title>万特利</title>");
        page_->write("assets/app.js", numbered_file());
        service_ = new LiveService(page_->path());
    }
    // The service goes before the directory whose files it serves.
    static void TearDownTestSuite() {
        delete service_;
        delete page_;
    }
    static TempDir* page_;
    static LiveService* service_;
};
TempDir* Ranges::page_ = nullptr;
LiveService* Ranges::service_ = nullptr;

TEST_P(Ranges, AreAnsweredWithOnePartAtMost) {
    const RangeCase& c = GetParam();
    httplib::Headers headers;
    // An empty range means a plain GET with no Range header at all.
    if (!c.range.empty()) {
        headers.emplace("Range", c.range);
    }
    const httplib::Result result = service_->client().Get(c.target, headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    // An absent header reads as "", which is what the 200 rows expect.
    EXPECT_EQ(result->get_header_value("Content-Range"), c.content_range);
    // The answer is never multipart, even for rows that name several ranges.
    EXPECT_EQ(result->get_header_value("Content-Type").find("multipart"), std::string::npos);

    const std::string file = numbered_file();
    // The body check depends on the target: a batch call still holds one answer, service answers
    // and 416 refusals are JSON objects, a 206 carries the bytes named in Content-Range, and
    // anything else is the whole file.
    if (c.target.starts_with("/rpc/")) {
        EXPECT_EQ(open_batch(result->body).size(), 1U);
    } else if (c.target.starts_with("/api/") || c.status == 416) {
        EXPECT_TRUE(nlohmann::json::parse(result->body).is_object());
    } else if (c.status == 206) {
        std::size_t first = 0;
        std::size_t last = 0;
        ASSERT_EQ(std::sscanf(c.content_range.c_str(), "bytes %zu-%zu/", &first, &last), 2);
        EXPECT_EQ(result->body, file.substr(first, last - first + 1));
    } else {
        EXPECT_EQ(result->body, file);
    }
}

// Ranges are clipped to the 1000-byte file: -10 gives 990-999, 995-5000 gives 995-999, and -5000
// gives the whole file as a 206. Two parts, 2000 repeats, a start at 1000, a reversed pair or
// non-numbers get 416. Another unit is ignored, and the /rpc/ and /api/ targets ignore Range
// entirely.
INSTANTIATE_TEST_SUITE_P(
    Table, Ranges,
    ::testing::Values(
        RangeCase{"FileWithoutRange", "/assets/app.js", "", 200, ""},
        RangeCase{"FileFirstBytes", "/assets/app.js", "bytes=0-9", 206, "bytes 0-9/1000"},
        RangeCase{"FileFromAnOffset", "/assets/app.js", "bytes=990-", 206, "bytes 990-999/1000"},
        RangeCase{"FileLastBytes", "/assets/app.js", "bytes=-10", 206, "bytes 990-999/1000"},
        RangeCase{"FileEndPastTheEnd", "/assets/app.js", "bytes=995-5000", 206,
                  "bytes 995-999/1000"},
        RangeCase{"FileSuffixLongerThanIt", "/assets/app.js", "bytes=-5000", 206,
                  "bytes 0-999/1000"},
        RangeCase{"FileTwoParts", "/assets/app.js", "bytes=0-9,20-29", 416, "bytes */1000"},
        RangeCase{"FileTheSamePartTwoThousandTimes", "/assets/app.js", repeated_ranges(2000), 416,
                  "bytes */1000"},
        RangeCase{"FileStartAtTheEnd", "/assets/app.js", "bytes=1000-", 416, "bytes */1000"},
        RangeCase{"FileBackwards", "/assets/app.js", "bytes=9-5", 416, "bytes */1000"},
        RangeCase{"FileNotNumbers", "/assets/app.js", "bytes=a-b", 416, "bytes */1000"},
        RangeCase{"FileOtherUnit", "/assets/app.js", "items=0-9", 200, ""},
        RangeCase{"RpcOnePart", "/rpc/system.ping?batch=1", "bytes=0-9", 200, ""},
        RangeCase{"RpcTwoThousandParts", "/rpc/system.ping?batch=1", repeated_ranges(2000), 200,
                  ""},
        RangeCase{"RpcBackwards", "/rpc/system.ping?batch=1", "bytes=9-5", 200, ""},
        RangeCase{"ApiOnePart", "/api/app/version", "bytes=0-3", 200, ""},
        RangeCase{"ApiNotBytes", "/api/app/version", "bytes=x", 200, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::testing
