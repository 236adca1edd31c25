// Puts the application bundle from a downloaded disk image in place of the
// running one. The new bundle must carry a valid signature of the same team
// and the same name as the running copy; it is copied beside the old one,
// the copy is checked again, and only then is it swapped in, so that any
// failure leaves the old copy as it was. Every step goes through a
// CommandRunner and InstallFiles, so the whole sequence is tested anywhere.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "update/tools.hpp"

namespace lumora::update {

// What the install needs of the file system.
class InstallFiles {
public:
    virtual ~InstallFiles() = default;
    // The names in a directory in listing order, or the error's description.
    virtual std::variant<std::vector<std::string>, std::string> list(const std::string& dir) = 0;
    // Moves staged to dest in one step; an existing dest ends up at staged.
    virtual std::optional<std::string> swap_in(const std::string& staged,
                                               const std::string& dest) = 0;
};

struct InstallPlan {
    std::string image;           // the downloaded disk image
    std::string running_bundle;  // the bundle this process runs from
    std::string applications;    // "/Applications"
    std::string staging_tag;     // makes the temporary copy's name unique
};

struct Installed {
    std::string dest;
};

// Returns the installed bundle's path, or the message the command fails with.
std::variant<Installed, std::string> install_image(const InstallPlan& plan, CommandRunner& tools,
                                                   InstallFiles& files);

// The last "/Volumes/…" path the mount tool printed, if any.
std::optional<std::string> find_mount_point(const std::string& attach_output);

// The signing team named in codesign's description, if there is one.
std::optional<std::string> find_team(const std::string& description);

// The tools, by absolute path.
inline constexpr const char* kHdiutil = "/usr/bin/hdiutil";
inline constexpr const char* kDitto = "/usr/bin/ditto";
inline constexpr const char* kXattr = "/usr/bin/xattr";
inline constexpr const char* kCodesign = "/usr/bin/codesign";
inline constexpr const char* kRm = "/bin/rm";
inline constexpr const char* kSh = "/bin/sh";

}  // namespace lumora::update
