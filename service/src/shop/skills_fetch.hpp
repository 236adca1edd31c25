// Fetching a skill from an address a staff member typed.
//
// Only http and https are spoken. The host is resolved first and every
// address it gives must be a public one (never loopback, private,
// link-local, shared (CGNAT), multicast, reserved or unspecified, in IPv4,
// IPv6 or an IPv6 form that carries an IPv4 address); the transfer then
// connects to the address that was checked, so the name cannot point
// elsewhere between the check and the fetch. Redirects are followed by
// hand, a few at most, each checked like the first address. Time and the
// body's size are capped, and no proxy from the environment is used.
//
// What an address may be:
//   - a .zip archive, or any address whose body is a zip archive;
//   - a SKILL.md (any other address is read as one, and must name a skill);
//   - a GitHub repository https://github.com/owner/repo, a folder of it
//     https://github.com/owner/repo/tree/branch/folder (a branch name
//     without "/"), or a file .../blob/branch/path. Repositories and
//     folders come as the repository's archive of that branch (the default
//     branch without one), narrowed to the folder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shop/skills_zip.hpp"

namespace lumora::shop {

// Whether a numeric IPv4 or IPv6 address is one the importer may connect to.
bool is_public_address(std::string_view address);

// What to fetch for an address, and the folder of the archive to keep
// ("" for all of it). Throws SkillImportError for an address that is not
// http or https.
struct SkillSource {
    std::string url;
    std::string folder;
};
SkillSource skill_source(const std::string& url);

class SkillFetcher {
public:
    // The numeric addresses of a host name.
    using Resolver = std::function<std::vector<std::string>(const std::string& host)>;

    struct Options {
        Resolver resolve;  // the system's resolver when empty
        // Addresses let through although they are not public: tests only,
        // which serve from loopback. Production passes none.
        std::vector<std::string> also_allowed;
        long timeout_ms = 20000;
        std::size_t max_bytes = ZipLimits{}.max_archive_bytes;
        int max_redirects = 3;
    };

    SkillFetcher();
    explicit SkillFetcher(Options options);

    // The body of a 200 answer; throws SkillImportError.
    std::string fetch(const std::string& url) const;

    // The skill at the address; throws SkillImportError.
    SkillImport import(const std::string& url) const;

private:
    bool allowed(const std::string& address) const;

    Options options_;
};

}  // namespace lumora::shop
