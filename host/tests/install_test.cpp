/*
 * Tests install_image, which mounts a downloaded disk image, checks the app inside, copies it next
 * to the running app and swaps it in. ScriptedSystem stands in for both the command runner and the
 * file operations. It records every call as one line of text and answers from a Script that each
 * case edits, so tests assert the exact sequence of tool invocations. The failure table checks
 * that each failing step gives its message, detaches a mounted image exactly once, removes a
 * started copy and never writes to the running app's path.
 */
#include "update/install.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace lumora::update {
namespace {

using ::testing::ElementsAre;

// The running app, the staged copy named from the "t0" suffix install() passes, and the bundle on
// the mounted volume; run() tells codesign calls apart by these paths.
constexpr const char* kDest = "/Applications/Lumora.app";
constexpr const char* kStaged = "/Applications/.Lumora.app.t0";
constexpr const char* kSource = "/Volumes/Lumora 2.0/Lumora.app";

// A ToolResult here reads as: why the tool could not start (nullopt if it started), then its exit
// code and its two output texts.
ToolResult ok(std::string out = "", std::string err = "") {
    return {std::nullopt, 0, std::move(out), std::move(err)};
}
ToolResult exits(int code) { return {std::nullopt, code, "", ""}; }
// -1 goes with a start failure, so no exit code is meaningful.
ToolResult unstartable() { return {"No such file or directory", -1, "", ""}; }

// What each tool answers; a case changes what it needs.
struct Script {
    // Tab-separated lines as the mount tool prints them; the last line names the mount point
    // /Volumes/Lumora 2.0.
    ToolResult attach =
        ok("/dev/disk4\tGUID_partition_scheme\t\n"
           "/dev/disk4s1\tApple_HFS     \t/Volumes/Lumora 2.0\n");
    ToolResult verify = ok();
    // codesign -dv writes its details to standard error, so the team lines go in the second output
    // field.
    ToolResult new_team =
        ok("", "Executable=x\nAuthority=Developer ID\nTeamIdentifier=AB12CD34EF\n");
    // The running app's team, which the new bundle and its staged copy must both match.
    ToolResult running_team = ok("", "Identifier=org.lumora.desktop\nTeamIdentifier=AB12CD34EF\n");
    ToolResult copy = ok();
    // The same checks on the copy in /Applications, just before the swap.
    ToolResult copy_verify = ok();
    ToolResult copy_team = ok("", "Executable=y\nTeamIdentifier=AB12CD34EF\n");
    // What the mounted volume lists, or an error text in place of the list.
    std::variant<std::vector<std::string>, std::string> listing =
        std::vector<std::string>{".background", "Applications", "Lumora.app"};
    // nullopt means the swap succeeded.
    std::optional<std::string> swap_error;
};

// Records every call in order as one line of text and answers from the script.
class ScriptedSystem : public CommandRunner, public InstallFiles {
public:
    explicit ScriptedSystem(Script script) : script_(std::move(script)) {}

    // The answer is chosen by program and argument. codesign calls are told apart by their last
    // argument: the staged copy, the running app, or anything else as the bundle on the image.
    ToolResult run(const std::string& program, const std::vector<std::string>& args) override {
        std::string line = program;
        for (const auto& a : args) line += " [" + a + "]";
        calls.push_back(line);
        if (program == kHdiutil && args.at(0) == "attach") return script_.attach;
        if (program == kCodesign && args.at(0) == "--verify") {
            return args.back() == kStaged ? script_.copy_verify : script_.verify;
        }
        if (program == kCodesign) {
            if (args.back() == kStaged) return script_.copy_team;
            return args.back() == kDest ? script_.running_team : script_.new_team;
        }
        if (program == kDitto) return script_.copy;
        // Tools the script does not name, such as detach, xattr and rm, always succeed.
        return ok();
    }
    // The install must not launch anything, so any call here fails the test.
    std::optional<std::string> start_detached(const std::string&,
                                              const std::vector<std::string>&) override {
        ADD_FAILURE() << "the install starts nothing";
        return std::nullopt;
    }
    std::variant<std::vector<std::string>, std::string> list(const std::string& dir) override {
        calls.push_back("list [" + dir + "]");
        return script_.listing;
    }
    std::optional<std::string> swap_in(const std::string& staged,
                                       const std::string& dest) override {
        calls.push_back("swap [" + staged + "] [" + dest + "]");
        return script_.swap_error;
    }

    std::vector<std::string> calls;

private:
    Script script_;
};

// Installs the same image path into kDest with "/Applications" and the "t0" staging suffix; one
// object serves as both runner and file system.
std::variant<Installed, std::string> install(ScriptedSystem& system) {
    return install_image({"/tmp/x/lumora-update.dmg", kDest, "/Applications", "t0"}, system,
                         system);
}

// The order is the contract. Both signatures and both teams are checked before copying, and the
// image is detached right after the copy. Quarantine is removed from the copy, which is verified
// again before the swap, and the staged path is removed last.
TEST(Install, RunsEveryStepInOrderAndSwapsTheVerifiedCopyIn) {
    ScriptedSystem system{Script{}};
    const auto result = install(system);
    ASSERT_TRUE(std::holds_alternative<Installed>(result)) << std::get<std::string>(result);
    EXPECT_EQ(std::get<Installed>(result).dest, kDest);
    EXPECT_THAT(
        system.calls,
        ElementsAre(
            "/usr/bin/hdiutil [attach] [-nobrowse] [-noverify] [/tmp/x/lumora-update.dmg]",
            "list [/Volumes/Lumora 2.0]",
            "/usr/bin/codesign [--verify] [--deep] [--strict] [/Volumes/Lumora 2.0/Lumora.app]",
            "/usr/bin/codesign [-dv] [--verbose=2] [/Volumes/Lumora 2.0/Lumora.app]",
            "/usr/bin/codesign [-dv] [--verbose=2] [/Applications/Lumora.app]",
            "/usr/bin/ditto [/Volumes/Lumora 2.0/Lumora.app] [/Applications/.Lumora.app.t0]",
            "/usr/bin/hdiutil [detach] [/Volumes/Lumora 2.0] [-quiet]",
            "/usr/bin/xattr [-dr] [com.apple.quarantine] [/Applications/.Lumora.app.t0]",
            "/usr/bin/codesign [--verify] [--deep] [--strict] [/Applications/.Lumora.app.t0]",
            "/usr/bin/codesign [-dv] [--verbose=2] [/Applications/.Lumora.app.t0]",
            "swap [/Applications/.Lumora.app.t0] [/Applications/Lumora.app]",
            "/bin/rm [-rf] [/Applications/.Lumora.app.t0]"));
}

// With two volume lines the last is used, and the carriage return and spaces around the mount
// point are trimmed.
TEST(Install, UsesTheLastVolumeTheMountToolNames) {
    Script script;
    script.attach = ok("/dev/disk4s1\t\t/Volumes/Old\r\n/dev/disk5s1\tApple_HFS\t /Volumes/New \n");
    ScriptedSystem system{script};
    ASSERT_TRUE(std::holds_alternative<Installed>(install(system)));
    EXPECT_EQ(system.calls.at(1), "list [/Volumes/New]");
    EXPECT_THAT(system.calls,
                ::testing::Contains("/usr/bin/hdiutil [detach] [/Volumes/New] [-quiet]"));
}

struct FailureCase {
    std::string name;
    std::function<void(Script&)> change;
    std::string message;
    bool mounted;      // the image was attached, so it must be detached
    bool staged_copy;  // a temporary copy was started and must be removed
    // Whether the swap itself was attempted.
    bool swap_tried;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class InstallFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InstallFailure, LeavesTheRunningCopyAloneAndDetachesTheImage) {
    Script script;
    GetParam().change(script);
    ScriptedSystem system{script};
    const auto result = install(system);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), GetParam().message);

    const auto& calls = system.calls;
    // Counts recorded calls that begin with a prefix, so each clean-up step can be required
    // exactly once or not at all.
    const auto count = [&calls](const std::string& prefix) {
        return std::count_if(calls.begin(), calls.end(),
                             [&prefix](const std::string& c) { return c.starts_with(prefix); });
    };
    EXPECT_EQ(count("/usr/bin/hdiutil [detach] [/Volumes/Lumora 2.0] [-quiet]"),
              GetParam().mounted ? 1 : 0);
    if (GetParam().mounted) {
        // Detached once, and nothing of the image is touched afterwards.
        const auto detach = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
            return c.starts_with("/usr/bin/hdiutil [detach]");
        });
        // Any call after the detach, other than hdiutil, that names a /Volumes path would be
        // touching the detached image.
        EXPECT_TRUE(std::none_of(detach, calls.end(), [](const std::string& c) {
            return c.find("[/Volumes/") != std::string::npos && !c.starts_with("/usr/bin/hdiutil");
        }));
    }
    // Nothing at the destination is written, removed or replaced.
    for (const auto& c : calls) {
        // codesign only reads; a swap that failed replaced nothing (counted below).
        if (c.starts_with("/usr/bin/codesign") || c.starts_with("swap")) continue;
        EXPECT_EQ(c.find(std::string("[") + kDest + "]"), std::string::npos) << c;
    }
    EXPECT_EQ(count("swap"), GetParam().swap_tried ? 1 : 0);
    // The staged copy is removed exactly once when a copy was started, whether the failure came
    // from the copy, its checks or the swap.
    EXPECT_EQ(count(std::string("/bin/rm [-rf] [") + kStaged + "]"),
              GetParam().staged_copy ? 1 : 0);
}

// Failures up to finding a mount point leave nothing to detach. Failures while reading or checking
// the image detach it but never copy. Failures from the copy onwards also remove the staged copy,
// and only the last case reaches the swap. A team of "not set" counts as unknown, not as a
// mismatch.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallFailure,
    ::testing::Values(
        FailureCase{"mount_tool_missing", [](Script& s) { s.attach = unstartable(); },
                    "挂载失败: No such file or directory", false, false, false},
        FailureCase{"mount_refused", [](Script& s) { s.attach = exits(1); }, "挂载安装镜像失败",
                    false, false, false},
        FailureCase{
            "no_mount_point",
            [](Script& s) { s.attach = ok("/dev/disk4\tGUID_partition_scheme\n/Volumes\n"); },
            "找不到挂载点", false, false, false},
        FailureCase{"unreadable_volume",
                    [](Script& s) { s.listing = std::string("Permission denied"); },
                    "读取镜像失败: Permission denied", true, false, false},
        FailureCase{"no_bundle",
                    [](Script& s) {
                        // None of these is a bundle: a bare ".app" does not count, and neither
                        // does the upper-case suffix.
                        s.listing = std::vector<std::string>{"Lumora", ".app", "a.APP"};
                    },
                    "镜像内未找到应用", true, false, false},
        FailureCase{"other_bundle_name",
                    [](Script& s) { s.listing = std::vector<std::string>{"Finder.app"}; },
                    "镜像内的应用与当前应用名称不符,已停止安装", true, false, false},
        FailureCase{"unsigned", [](Script& s) { s.verify = exits(3); },
                    "新版本的签名无效,已停止安装", true, false, false},
        FailureCase{"codesign_missing", [](Script& s) { s.verify = unstartable(); },
                    "无法校验新版本的签名: No such file or directory", true, false, false},
        FailureCase{"other_team",
                    [](Script& s) { s.new_team = ok("", "TeamIdentifier=ZZ99ZZ99ZZ\n"); },
                    "新版本的签名团队与当前应用不符,已停止安装", true, false, false},
        FailureCase{"ad_hoc_signature",
                    [](Script& s) { s.new_team = ok("", "TeamIdentifier=not set\n"); },
                    "无法确认新版本的签名团队,已停止安装", true, false, false},
        FailureCase{"running_copy_unsigned", [](Script& s) { s.running_team = exits(1); },
                    "无法确认当前应用的签名团队,已停止安装", true, false, false},
        FailureCase{"copy_failed", [](Script& s) { s.copy = exits(1); },
                    "安装到 /Applications 失败(可能无写入权限)", true, true, false},
        FailureCase{"copy_tool_missing", [](Script& s) { s.copy = unstartable(); },
                    "拷贝失败: No such file or directory", true, true, false},
        FailureCase{"copy_changed_on_the_way", [](Script& s) { s.copy_verify = exits(1); },
                    "已拷贝的新版本签名无效(可能在拷贝时损坏或被改动),已停止安装", true, true,
                    false},
        FailureCase{"copy_unverifiable", [](Script& s) { s.copy_verify = unstartable(); },
                    "无法校验已拷贝的新版本的签名: No such file or directory", true, true, false},
        FailureCase{"copy_lost_its_team",
                    [](Script& s) { s.copy_team = ok("", "TeamIdentifier=not set\n"); },
                    "无法确认已拷贝的新版本的签名团队,已停止安装", true, true, false},
        FailureCase{"copy_of_another_team",
                    [](Script& s) { s.copy_team = ok("", "TeamIdentifier=ZZ99ZZ99ZZ\n"); },
                    "已拷贝的新版本的签名团队与当前应用不符,已停止安装", true, true, false},
        FailureCase{"swap_failed", [](Script& s) { s.swap_error = "Device busy"; },
                    "替换旧版本失败: Device busy", true, true, true}),
    [](const auto& info) { return info.param.name; });

struct TeamCase {
    std::string description;
    std::optional<std::string> team;
};

class Team : public ::testing::TestWithParam<TeamCase> {};

TEST_P(Team, IsReadFromItsOwnLine) {
    EXPECT_EQ(find_team(GetParam().description), GetParam().team);
}

// The team comes only from a line that begins with TeamIdentifier=, and a trailing carriage return
// is dropped. A value of "not set", an empty value, the key inside another line or no such line
// all give nullopt.
INSTANTIATE_TEST_SUITE_P(
    Table, Team,
    ::testing::Values(TeamCase{"Executable=/a\nTeamIdentifier=AB12CD34EF\nSealed Resources",
                               "AB12CD34EF"},
                      TeamCase{"TeamIdentifier=AB12CD34EF\r\n", "AB12CD34EF"},
                      TeamCase{"TeamIdentifier=not set\n", std::nullopt},
                      TeamCase{"TeamIdentifier=\n", std::nullopt},
                      TeamCase{"Authority=TeamIdentifier=AB12CD34EF\n", std::nullopt},
                      TeamCase{"", std::nullopt}));

}  // namespace
}  // namespace lumora::update
