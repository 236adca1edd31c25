// Unpacking a skill that arrives as a zip archive or a bare SKILL.md.
//
// An archive is untrusted: its size, its number of entries and the bytes
// each entry and all of them unpack to are capped, and the unpacked bytes
// are counted while they are read (an entry's header can claim anything).
// A name that is absolute, carries a drive letter or climbs out with ".."
// refuses the whole archive, as does a symbolic link; directories are
// skipped. When one folder holds everything it is taken away, so an archive
// of "my-skill/SKILL.md, my-skill/a.md" gives "SKILL.md, a.md".
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::shop {

// A refusal with the text the console shows and the status it is sent with.
class SkillImportError : public std::runtime_error {
public:
    SkillImportError(const std::string& message, int status)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

struct ZipLimits {
    std::size_t max_archive_bytes = std::size_t{20} * 1024 * 1024;
    std::size_t max_entries = 300;
    std::size_t max_entry_bytes = std::size_t{5} * 1024 * 1024;
    std::size_t max_total_bytes = std::size_t{30} * 1024 * 1024;
};

struct UnpackedFile {
    std::string path;  // normalised, "/"-separated
    std::string bytes;
};

// The archive's files; throws SkillImportError.
std::vector<UnpackedFile> unpack_skill_zip(std::string_view archive, const ZipLimits& limits = {});

// The files under `folder` (normalised first), with the folder taken off
// their paths; all of them for an empty folder.
std::vector<UnpackedFile> narrow_to_folder(std::vector<UnpackedFile> files,
                                           std::string_view folder);

struct SkillImport {
    std::string name;  // from the front matter; may be empty
    std::string description;
    std::vector<UnpackedFile> files;
};

// A skill from unpacked files; throws SkillImportError without a
// "SKILL.md" at the root or when it is not text.
SkillImport skill_from_files(std::vector<UnpackedFile> files);

// A skill of one "SKILL.md"; throws SkillImportError when the text is not
// UTF-8 text.
SkillImport skill_from_text(std::string text);

}  // namespace lumora::shop
