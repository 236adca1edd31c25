#include "update/install.hpp"

#include <filesystem>
#include <string_view>

namespace lumora::update {

namespace {

std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

template <typename Fn>
void for_each_line(std::string_view text, Fn fn) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        fn(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

std::string file_name(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return std::filesystem::path(path).filename().string();
}

// Keeps the image attached only as long as the install needs it: every way
// out after a successful mount detaches it, exactly once.
class Mounted {
public:
    Mounted(CommandRunner& tools, std::string point) : tools_(tools), point_(std::move(point)) {}
    ~Mounted() { detach(); }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    void detach() {
        if (point_.empty()) return;
        tools_.run(kHdiutil, {"detach", point_, "-quiet"});  // its result changes nothing
        point_.clear();
    }

private:
    CommandRunner& tools_;
    std::string point_;
};

std::optional<std::string> signing_team(CommandRunner& tools, const std::string& bundle) {
    const ToolResult shown = tools.run(kCodesign, {"-dv", "--verbose=2", bundle});
    if (!shown.succeeded()) return std::nullopt;
    // codesign writes its description to standard error.
    return find_team(shown.err + "\n" + shown.out);
}

// How a refusal names the bundle it is about: the one in the image, or the
// copy of it in /Applications.
struct Subject {
    const char* unverifiable;
    const char* invalid;
    const char* no_team;
    const char* other_team;
};
constexpr Subject kImageBundle{
    "无法校验新版本的签名: ",
    "新版本的签名无效,已停止安装",
    "无法确认新版本的签名团队,已停止安装",
    "新版本的签名团队与当前应用不符,已停止安装",
};
constexpr Subject kCopiedBundle{
    "无法校验已拷贝的新版本的签名: ",
    "已拷贝的新版本签名无效(可能在拷贝时损坏或被改动),已停止安装",
    "无法确认已拷贝的新版本的签名团队,已停止安装",
    "已拷贝的新版本的签名团队与当前应用不符,已停止安装",
};

// The bundle's signature holds over all of its contents and names a team,
// handed back through `found` for the caller to compare with the running
// copy's.
std::optional<std::string> check_signature(CommandRunner& tools, const std::string& bundle,
                                           const Subject& subject,
                                           std::optional<std::string>& found) {
    const ToolResult verified = tools.run(kCodesign, {"--verify", "--deep", "--strict", bundle});
    if (verified.start_error) return subject.unverifiable + *verified.start_error;
    if (verified.exit_code != 0) return std::string(subject.invalid);
    found = signing_team(tools, bundle);
    if (!found) return std::string(subject.no_team);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_mount_point(const std::string& attach_output) {
    std::optional<std::string> found;
    for_each_line(attach_output, [&found](std::string_view line) {
        const auto tab = line.rfind('\t');
        const std::string_view last =
            trim(tab == std::string_view::npos ? line : line.substr(tab + 1));
        if (last.starts_with("/Volumes/")) found = std::string(last);
    });
    return found;
}

std::optional<std::string> find_team(const std::string& description) {
    std::optional<std::string> found;
    for_each_line(description, [&found](std::string_view line) {
        constexpr std::string_view kKey = "TeamIdentifier=";
        if (!line.starts_with(kKey)) return;
        const std::string_view team = trim(line.substr(kKey.size()));
        if (!team.empty() && team != "not set") found = std::string(team);
    });
    return found;
}

std::variant<Installed, std::string> install_image(const InstallPlan& plan, CommandRunner& tools,
                                                   InstallFiles& files) {
    const ToolResult attached =
        tools.run(kHdiutil, {"attach", "-nobrowse", "-noverify", plan.image});
    if (attached.start_error) return "挂载失败: " + *attached.start_error;
    if (attached.exit_code != 0) return std::string("挂载安装镜像失败");
    const auto mount_point = find_mount_point(attached.out);
    if (!mount_point) return std::string("找不到挂载点");
    Mounted mounted(tools, *mount_point);

    auto listing = files.list(*mount_point);
    if (auto* error = std::get_if<std::string>(&listing)) return "读取镜像失败: " + *error;
    std::optional<std::string> name;
    for (const auto& entry : std::get<std::vector<std::string>>(listing)) {
        if (std::filesystem::path(entry).extension() == ".app") {
            name = entry;
            break;
        }
    }
    if (!name) return std::string("镜像内未找到应用");
    if (*name != file_name(plan.running_bundle))
        return std::string("镜像内的应用与当前应用名称不符,已停止安装");
    const std::string source = *mount_point + "/" + *name;

    // Nothing is copied until the new bundle proves to come from whoever
    // signed the running one.
    std::optional<std::string> new_team;
    if (auto refused = check_signature(tools, source, kImageBundle, new_team)) return *refused;
    const auto running_team = signing_team(tools, plan.running_bundle);
    if (!running_team) return std::string("无法确认当前应用的签名团队,已停止安装");
    if (*new_team != *running_team) return std::string(kImageBundle.other_team);

    // Copied beside the old copy first: until the swap, the old one is whole.
    const std::string dest = plan.applications + "/" + *name;
    const std::string staged = plan.applications + "/." + *name + "." + plan.staging_tag;
    const ToolResult copied = tools.run(kDitto, {source, staged});
    mounted.detach();
    if (!copied.succeeded()) {
        tools.run(kRm, {"-rf", staged});
        if (copied.start_error) return "拷贝失败: " + *copied.start_error;
        return std::string("安装到 /Applications 失败(可能无写入权限)");
    }
    tools.run(kXattr, {"-dr", "com.apple.quarantine", staged});  // a missing mark is fine
    // What was checked is the bundle in the image; what is swapped in is the
    // copy. A copy cut short, damaged on the disk or changed by someone else
    // since must never take the running copy's place, so it passes the same
    // checks again, as late as possible.
    std::optional<std::string> copied_team;
    auto refused = check_signature(tools, staged, kCopiedBundle, copied_team);
    if (!refused && *copied_team != *running_team) refused = kCopiedBundle.other_team;
    if (refused) {
        tools.run(kRm, {"-rf", staged});
        return *refused;
    }
    if (auto error = files.swap_in(staged, dest)) {
        tools.run(kRm, {"-rf", staged});
        return "替换旧版本失败: " + *error;
    }
    tools.run(kRm, {"-rf", staged});  // the old copy, now under the temporary name
    return Installed{dest};
}

}  // namespace lumora::update
