/*
 * Drives run_update end to end against LocalServer over real TLS, with ScriptedMac answering for
 * the tools and install files, then runs the relaunch script itself through the system shell. The
 * suite makes one certificate set for all tests, plus a fresh server and working folder per test.
 * update() wires progress events, a quit counter, ScriptedMac and the test authority into an
 * UpdateEnvironment. Tests check that a good download is installed, relaunched and followed by one
 * quit, and that a failed start, a bad signature, a failed download or an unknown own bundle stops
 * the flow with its message.
 */
#include "update/update_flow.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/local_https.hpp"
#include "support/test_tls.hpp"

namespace lumora::update {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

constexpr const char* kRunning = "/Applications/Lumora.app";

// The system's tools as a signed image of ours would meet them; records
// what the install saw of the downloaded image.
class ScriptedMac : public CommandRunner, public InstallFiles {
public:
    ToolResult run(const std::string& program, const std::vector<std::string>& args) override {
        // Records program plus first argument for each call, so a test can tell whether any tool
        // ran.
        runs.push_back(program + " " + args.at(0));
        // On attach, reads the file named by the last argument, so image_seen is exactly what the
        // download left on disk, and answers with a mount line for /Volumes/Lumora.
        if (program == kHdiutil && args.at(0) == "attach") {
            std::ifstream in(args.back(), std::ios::binary);
            image_seen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            image_path = args.back();
            return {std::nullopt, 0, "/dev/disk4s1\tApple_HFS\t/Volumes/Lumora\n", ""};
        }
        // verify_exit lets a test fail signature verification. Other codesign calls answer with a
        // team identifier on error output.
        if (program == kCodesign && args.at(0) == "--verify")
            return {std::nullopt, verify_exit, "", ""};
        if (program == kCodesign) return {std::nullopt, 0, "", "TeamIdentifier=AB12CD34EF\n"};
        return {std::nullopt, 0, "", ""};
    }
    std::optional<std::string> start_detached(const std::string& program,
                                              const std::vector<std::string>& args) override {
        // Program and arguments go into one flat list; start_error stays empty unless a test sets
        // it.
        started.push_back(program);
        started.insert(started.end(), args.begin(), args.end());
        return start_error;
    }
    // Listing always shows one Lumora.app, and swap_in always succeeds, so the flow reaches its
    // relaunch step.
    std::variant<std::vector<std::string>, std::string> list(const std::string&) override {
        return std::vector<std::string>{"Lumora.app"};
    }
    std::optional<std::string> swap_in(const std::string&, const std::string&) override {
        return std::nullopt;
    }

    int verify_exit = 0;
    std::optional<std::string> start_error;
    std::vector<std::string> runs;
    std::vector<std::string> started;
    std::string image_seen;
    std::string image_path;
};

class UpdateFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Made once for the suite and held by a static pointer; TearDownTestSuite deletes the
        // folder and frees it.
        certs_ = new lumora::testing::TestCertificates(lumora::testing::make_test_certificates());
    }
    static void TearDownTestSuite() {
        fs::remove_all(certs_->folder);
        delete certs_;
        certs_ = nullptr;
    }
    void SetUp() override {
        // A new server per test gives a zero request count and releases any stalled handler when
        // the test ends.
        server_ = std::make_unique<lumora::testing::LocalServer>(*certs_);
        // The working folder lives inside the certificate folder, so the suite teardown removes it
        // too.
        temp_ = fs::path(certs_->folder) /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(temp_);
    }

    // running defaults to kRunning; passing nullopt models a process that cannot find its own
    // bundle.
    bridge::Reply update(const std::string& path, std::optional<std::string> running = kRunning) {
        DownloadOptions download;
        download.test_ca_file = certs_->ca_file;
        download.idle_timeout_seconds = 5;
        // mac fills both the tool and the file roles; progress payloads are stored as JSON text
        // for comparison.
        const UpdateEnvironment env{[this](const nlohmann::json& p) { events.push_back(p.dump()); },
                                    [this] { ++quits; },
                                    mac,
                                    mac,
                                    temp_.string(),
                                    std::move(running),
                                    "/Applications",
                                    download};
        return run_update(server_->base() + path, env);
    }

    static lumora::testing::TestCertificates* certs_;
    std::unique_ptr<lumora::testing::LocalServer> server_;
    fs::path temp_;
    ScriptedMac mac;
    std::vector<std::string> events;
    int quits = 0;
};

lumora::testing::TestCertificates* UpdateFlow::certs_ = nullptr;

TEST_F(UpdateFlow, InstallsTheDownloadedImageThenRelaunchesAndQuits) {
    const auto reply = update("/image");
    EXPECT_TRUE(reply.ok) << reply.value;
    EXPECT_EQ(reply.value, nullptr);
    // The install must see the whole 600000-byte body, and the file must be gone once installed.
    EXPECT_EQ(mac.image_seen, server_->body()) << "the install reads the whole download";
    EXPECT_FALSE(fs::exists(mac.image_path)) << "the download goes once installed";
    ASSERT_FALSE(events.empty());
    // The first event is the zero count with the declared total and the last is the full length.
    EXPECT_EQ(events.front(), R"({"downloaded":0,"total":600000})");
    EXPECT_EQ(events.back(), R"({"downloaded":600000,"total":600000})");
    // The new copy waits for this very process to end, 30 s at most.
    EXPECT_THAT(mac.started, ElementsAre("/bin/sh", "-c", kRelaunchScript, "lumora-relaunch",
                                         "/Applications/Lumora.app", std::to_string(::getpid()),
                                         "300", "/usr/bin/open"));
    EXPECT_EQ(quits, 1);
}

TEST_F(UpdateFlow, StaysRunningWhenTheNewCopyCannotStart) {
    // A detached start error is passed into the reply, and no quit follows.
    mac.start_error = "Permission denied";
    const auto reply = update("/image");
    EXPECT_EQ(reply.value, "启动新版本失败: Permission denied");
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateFlow, StopsAtAnUnsignedBundleWithoutRelaunching) {
    // Exit 1 from verify stops before any detached start and before quitting.
    mac.verify_exit = 1;
    const auto reply = update("/image");
    EXPECT_EQ(reply.value, "新版本的签名无效,已停止安装");
    EXPECT_TRUE(mac.started.empty());
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateFlow, AFailedDownloadRunsNoTool) {
    // A 404 stops before any tool and before even the starting progress event.
    const auto reply = update("/missing");
    EXPECT_EQ(reply.value, "下载失败: HTTP 404 Not Found");
    EXPECT_TRUE(mac.runs.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(UpdateFlow, WithoutItsOwnBundleDownloadsNothing) {
    // Without its own bundle the flow stops before any request reaches the server.
    const auto reply = update("/image", std::nullopt);
    EXPECT_EQ(reply.value, "无法确定当前应用的位置,已停止安装");
    EXPECT_EQ(server_->requests(), 0);
    EXPECT_TRUE(mac.runs.empty());
}

// A stand-in for the old process: alive until ended, and reaped when ended,
// as the system reaps an application that has quit.
class OldProcess {
public:
    OldProcess() {
        // posix_spawn takes non-const argv, hence writable copies; the sleep keeps the process
        // alive.
        char sleep[] = "/bin/sleep";
        char forever[] = "1000";
        char* argv[] = {sleep, forever, nullptr};
        EXPECT_EQ(::posix_spawn(&pid_, sleep, nullptr, nullptr, argv, nullptr), 0);
    }
    ~OldProcess() { end(); }
    OldProcess(const OldProcess&) = delete;
    OldProcess& operator=(const OldProcess&) = delete;
    // Kills and reaps, because an unreaped child still answers kill -0 and the opener would report
    // it alive.
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        // Setting -1 makes a second end(), such as the destructor's, do nothing.
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// What the opener wrote once it ran, if it has by the (generous) bound.
std::optional<std::string> opened(const fs::path& file) {
    // Up to 3000 pauses of 10 ms, about 30 s.
    for (int i = 0; i < 3000 && !fs::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!fs::exists(file)) return std::nullopt;
    std::ifstream in(file);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The relaunch script itself, run by the system's shell, with an opener that
// notes whether the old process was still there when it was started.
TEST(Relaunch, OpensTheNewCopyOnlyOnceTheOldProcessHasGoneOrTheBoundHasPassed) {
    // The folder name holds a space, quotes and $(x), so any unquoted use in the script would
    // break the paths.
    const fs::path dir =
        fs::temp_directory_path() / ("lumora relaunch '" + std::to_string(::getpid()) + "' $(x)");
    fs::remove_all(dir);
    fs::create_directories(dir);
    OldProcess old;
    ASSERT_GT(old.pid(), 0);
    const fs::path opener = dir / "open";
    // The opener records "alive" or "gone" for the old process via kill -0, writing through a
    // .part rename so a reader never sees a partial file.
    std::ofstream(opener) << "#!/bin/sh\nif kill -0 " << old.pid()
                          << " 2>/dev/null; then s=alive; else s=gone; fi\n"
                             "printf %s \"$s\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
    // owner_all includes execute, so the script can run as the opener.
    fs::permissions(opener, fs::perms::owner_all);
    SystemRunner runner;
    const fs::path waited = dir / "waited.app";
    const fs::path bounded = dir / "bounded.app";
    // A bound of 600 is 60 s, well beyond the test; the second call's 1 is a tenth of a second.
    ASSERT_EQ(runner.start_detached(
                  kSh, relaunch_arguments(waited.string(), old.pid(), 600, opener.string())),
              std::nullopt);
    // Started later and waiting a tenth of a second at most: once it has
    // opened, the first one would have too, had it not been waiting.
    ASSERT_EQ(runner.start_detached(
                  kSh, relaunch_arguments(bounded.string(), old.pid(), 1, opener.string())),
              std::nullopt);
    // The short bound opens while the old process still runs: waiting ends at the bound.
    EXPECT_EQ(opened(bounded), "alive") << "a process that stays delays the new copy, no more";
    // Since the bounded one has opened, the longer wait would have opened too had it not been
    // waiting.
    EXPECT_FALSE(fs::exists(waited)) << "the new copy started beside the old one";
    old.end();
    // Once the old process has ended and been reaped, the waiting relaunch opens and sees it gone.
    EXPECT_EQ(opened(waited), "gone");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lumora::update
