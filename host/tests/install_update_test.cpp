/*
 * Tests the install-update bridge command built by make_install_update_handler. Harness supplies a
 * platform flag, a runner that does the background work on the calling thread and counts each
 * start, and a replaceable update function, then collects every settled reply. The refusal table
 * checks that bad arguments or an unsupported platform settle one failure without starting work.
 * The sequence tests check that a call arriving mid-run is refused, that a failure or a thrown
 * exception frees the command, and that a success keeps it held. bundle_of_executable is checked
 * against paths inside and outside an .app/Contents/MacOS layout.
 */
#include "update/install_update.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "update/update_flow.hpp"

namespace lumora::update {
namespace {

using nlohmann::json;

// Runs background work at once and records how each call settled.
struct Harness {
    // Counts how often the runner was handed work, so refused calls, which settle before reaching
    // it, never add to it.
    int started = 0;
    std::vector<bridge::Reply> replies;
    // Read through the lambda in handler() at call time, so a test may replace it even after the
    // handler has been built.
    std::function<bridge::Reply(const std::string&)> update = [](const std::string&) {
        return bridge::Reply::failure("下载失败: HTTP 404 Not Found");
    };
    bool supported = true;

    bridge::CommandHandler handler() {
        return make_install_update_handler(
            {supported,
             [this](const std::function<void()>& work) {
                 ++started;
                 work();
             },
             [this](const std::string& url) { return update(url); }});
    }
    bridge::Settle settle() {
        return [this](bridge::Reply r) { replies.push_back(std::move(r)); };
    }
};

struct RefusalCase {
    std::string name;
    json args;
    bool supported;
    std::string message;
};

class InstallUpdateRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A bad url or an unsupported platform must settle exactly once, with a failure, and never reach
// the runner.
TEST_P(InstallUpdateRefusal, SettlesAtOnceWithoutStartingAnything) {
    Harness h;
    h.supported = GetParam().supported;
    h.handler()(GetParam().args, h.settle());
    ASSERT_EQ(h.replies.size(), 1U);
    EXPECT_FALSE(h.replies[0].ok);
    EXPECT_EQ(h.replies[0].value, GetParam().message);
    EXPECT_EQ(h.started, 0);
}

// The url must be a string: absent, numeric and null values all give the same missing-address
// message.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallUpdateRefusal,
    ::testing::Values(RefusalCase{"no_url", json::object(), true, "缺少下载地址"},
                      RefusalCase{"number_url", {{"url", 5}}, true, "缺少下载地址"},
                      RefusalCase{"null_url", {{"url", nullptr}}, true, "缺少下载地址"},
                      RefusalCase{"platform_without_tools",
                                  {{"url", "https://example.invalid/a.dmg"}},
                                  false,
                                  "此平台不支持在应用内安装更新"}),
    [](const auto& info) { return info.param.name; });

const json kCall = {{"url", "https://example.invalid/Lumora.dmg"}};

// The update function calls the handler again on its first run, while that run still holds the
// command. So the nested call is refused and its reply lands first, before the outer failure.
TEST(InstallUpdate, RefusesASecondCallWhileOneRunsAndTakesOneAfterAFailure) {
    Harness h;
    const auto handler = h.handler();
    std::vector<std::string> urls;
    h.update = [&](const std::string& url) {
        urls.push_back(url);
        if (urls.size() == 1) handler(kCall, h.settle());  // the page asks again meanwhile
        return bridge::Reply::failure("下载中断: reset");
    };
    handler(kCall, h.settle());
    ASSERT_EQ(h.replies.size(), 2U);
    EXPECT_EQ(h.replies[0].value, "已有更新正在安装,请等待其完成");
    EXPECT_EQ(h.replies[1].value, "下载中断: reset");
    // Only one url was recorded: the refused nested call never reached update.
    EXPECT_EQ(urls, std::vector<std::string>{"https://example.invalid/Lumora.dmg"});

    // Once the failed run has settled, a new call starts again. That makes urls 2 and started 2:
    // the first and third calls, not the refused one.
    handler(kCall, h.settle());  // the failed run no longer holds the command
    EXPECT_EQ(urls.size(), 2U);
    EXPECT_EQ(h.started, 2);
}

TEST(InstallUpdate, StaysBusyAfterASuccessAndReportsAFaultAsAFailure) {
    Harness h;
    const auto handler = h.handler();
    h.update = [](const std::string&) { return bridge::Reply::success(); };
    // After a success the command stays held, so the second call is refused rather than started.
    handler(kCall, h.settle());
    handler(kCall, h.settle());
    ASSERT_EQ(h.replies.size(), 2U);
    EXPECT_TRUE(h.replies[0].ok);
    // A success carries a null value.
    EXPECT_EQ(h.replies[0].value, nullptr);
    EXPECT_EQ(h.replies[1].value, "已有更新正在安装,请等待其完成");

    Harness broken;
    // A throw from update becomes a failure reply with the exception text appended, and like a
    // failure it frees the command, so the second call starts and started reaches 2.
    broken.update = [](const std::string&) -> bridge::Reply { throw std::runtime_error("boom"); };
    const auto other = broken.handler();
    other(kCall, broken.settle());
    other(kCall, broken.settle());
    ASSERT_EQ(broken.replies.size(), 2U);
    EXPECT_EQ(broken.replies[0].value, "安装更新时出错: boom");
    EXPECT_EQ(broken.started, 2);
}

struct BundleCase {
    std::string executable;
    std::optional<std::string> bundle;
};

class BundleOfExecutable : public ::testing::TestWithParam<BundleCase> {};

// Gives the folder ending in .app when the executable sits under its Contents/MacOS, keeping an
// apostrophe as is. A build path, a folder without the .app suffix or a Contents/Resources path
// gives nullopt.
TEST_P(BundleOfExecutable, IsTheAppAroundContentsMacOS) {
    EXPECT_EQ(bundle_of_executable(GetParam().executable), GetParam().bundle);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BundleOfExecutable,
    ::testing::Values(BundleCase{"/Applications/Lumora.app/Contents/MacOS/lumora-desktop",
                                 "/Applications/Lumora.app"},
                      BundleCase{"/Users/a/Lumora's.app/Contents/MacOS/x", "/Users/a/Lumora's.app"},
                      BundleCase{"/work/build/host/lumora-desktop", std::nullopt},
                      BundleCase{"/Applications/Lumora/Contents/MacOS/x", std::nullopt},
                      BundleCase{"/Applications/Lumora.app/Contents/Resources/x", std::nullopt}));

}  // namespace
}  // namespace lumora::update
