/*
 * Tests the real process and file helpers. SystemRunner runs a program with an argument vector,
 * capturing exit code, standard output and error output, or starts one detached. SystemFiles swaps
 * a staged folder into place and lists a folder's names. Runner tests pass shell-like text as
 * separate arguments to /bin/sh and check it arrives unchanged. File tests work in a fresh root
 * per test, built in SetUp and removed in TearDown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "update/system_files.hpp"
#include "update/tools.hpp"

namespace lumora::update {
namespace {

namespace fs = std::filesystem;

TEST(SystemRunner, KeepsArgumentsWholeAndCapturesBothOutputs) {
    SystemRunner runner;
    // Shell characters in an argument stay data: it reaches the program as $1.
    const auto result = runner.run(
        "/bin/sh", {"-c", "printf '%s|' \"$1\"; echo oops >&2; exit 3", "sh", "a 'b' $(c);d"});
    EXPECT_EQ(result.start_error, std::nullopt);
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.out, "a 'b' $(c);d|");
    EXPECT_EQ(result.err, "oops\n");
    EXPECT_FALSE(result.succeeded());
}

TEST(SystemRunner, SaysWhenAProgramCannotStart) {
    SystemRunner runner;
    // A missing program yields start_error rather than an exit code, and start_detached reports
    // the same case as an error value.
    const auto result = runner.run("/nonexistent/tool", {});
    ASSERT_TRUE(result.start_error.has_value());
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(runner.start_detached("/nonexistent/tool", {}).has_value());
}

TEST(SystemRunner, StartsADetachedProgramWithItsArgumentsAsData) {
    const fs::path out =
        fs::temp_directory_path() / ("lumora-detached-" + std::to_string(::getpid()));
    fs::remove(out);
    SystemRunner runner;
    const std::string name = "/Applications/It's \"odd\" $(x) ;.app";
    // The script writes a .part file and renames it, so the existence check below never sees
    // half-written content.
    ASSERT_EQ(runner.start_detached(
                  "/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2.part\"; mv \"$2.part\" \"$2\"", "sh",
                              name, out.string()}),
              std::nullopt);
    // Bounded wait for a program nobody waits for.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) {
        // Up to 1000 pauses of 10 ms, about 10 s, before the content is read anyway.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(out);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, name);
    fs::remove(out);
}

class SystemFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and separate tests from sharing a
        // root.
        root_ = fs::temp_directory_path() /
                ("lumora-files-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything a previous interrupted run left behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "staged");
        std::ofstream(root_ / "staged" / "version") << "new";
    }
    void TearDown() override { fs::remove_all(root_); }
    static std::string version_in(const fs::path& dir) {
        std::string text;
        std::ifstream(dir / "version") >> text;
        return text;
    }
    fs::path root_;
};

TEST_F(SystemFilesTest, SwapsTheNewCopyInAndTheOldOneOut) {
    fs::create_directories(root_ / "dest");
    std::ofstream(root_ / "dest" / "version") << "old";
    SystemFiles files;
    // With a destination present the two are exchanged: the destination gets "new" and the staged
    // folder now holds "old".
    EXPECT_EQ(files.swap_in((root_ / "staged").string(), (root_ / "dest").string()), std::nullopt);
    EXPECT_EQ(version_in(root_ / "dest"), "new");
    EXPECT_EQ(version_in(root_ / "staged"), "old");
}

TEST_F(SystemFilesTest, MovesTheNewCopyWhereNoneWas) {
    SystemFiles files;
    // With no destination the staged folder is simply moved, so it no longer exists afterwards.
    EXPECT_EQ(files.swap_in((root_ / "staged").string(), (root_ / "dest").string()), std::nullopt);
    EXPECT_EQ(version_in(root_ / "dest"), "new");
    EXPECT_FALSE(fs::exists(root_ / "staged"));
}

TEST_F(SystemFilesTest, ListsNamesAndReportsAnUnreadableFolder) {
    SystemFiles files;
    // Returns a variant: names on success, error text on failure. Only "staged" exists because
    // SetUp created just that.
    const auto listing = files.list(root_.string());
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(listing));
    EXPECT_THAT(std::get<std::vector<std::string>>(listing), ::testing::ElementsAre("staged"));
    EXPECT_TRUE(std::holds_alternative<std::string>(files.list((root_ / "missing").string())));
}

}  // namespace
}  // namespace lumora::update
