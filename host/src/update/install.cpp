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
    const ToolResult verified = tools.run(kCodesign, {"--verify", "--deep", "--strict", source});
    if (verified.start_error) return "无法校验新版本的签名: " + *verified.start_error;
    if (verified.exit_code != 0) return std::string("新版本的签名无效,已停止安装");
    const auto new_team = signing_team(tools, source);
    if (!new_team) return std::string("无法确认新版本的签名团队,已停止安装");
    const auto running_team = signing_team(tools, plan.running_bundle);
    if (!running_team) return std::string("无法确认当前应用的签名团队,已停止安装");
    if (*new_team != *running_team) return std::string("新版本的签名团队与当前应用不符,已停止安装");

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
    if (auto error = files.swap_in(staged, dest)) {
        tools.run(kRm, {"-rf", staged});
        return "替换旧版本失败: " + *error;
    }
    tools.run(kRm, {"-rf", staged});  // the old copy, now under the temporary name
    return Installed{dest};
}

}  // namespace lumora::update
