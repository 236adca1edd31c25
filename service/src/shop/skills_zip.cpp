/*
 * Turns an uploaded zip, or one bare markdown text, into a SkillImport. unpack_skill_zip opens the
 * bytes in memory with libzip and checks each entry in turn. It refuses escaping names and
 * symbolic links before reading anything, reads each remaining file through read_entry against one
 * running total for the archive, skips directories and clutter, and strips a shared top folder at
 * the end. narrow_to_folder can then cut the list down, and skill_from_files requires a root
 * SKILL.md and takes the name and description from its front matter. Every refusal goes through
 * refuse as a SkillImportError, with status 413 for size and count limits and 400 otherwise.
 */
#include "shop/skills_zip.hpp"

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>

#include "shop/skills.hpp"

namespace lumora::shop {
namespace {

constexpr unsigned kUnixTypeMask = 0170000;
constexpr unsigned kUnixSymlink = 0120000;

struct ArchiveCloser {
    // zip_discard closes the archive without writing anything back, which suits a read-only
    // archive.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

[[noreturn]] void refuse(const std::string& message, int status = 400) {
    throw SkillImportError(message, status);
}

// Names that try to leave the folder they are unpacked into.
bool escapes(std::string_view name) {
    if (name.starts_with('/') || name.starts_with('\\')) {
        return true;
    }
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        return true;
    }
    while (!name.empty()) {
        const std::size_t cut = name.find_first_of("/\\");
        if (skill_trimmed(name.substr(0, cut)) == "..") {
            return true;
        }
        if (cut == std::string_view::npos) {
            break;
        }
        name.remove_prefix(cut + 1);
    }
    return false;
}

bool is_clutter(std::string_view path) {
    return path.starts_with("__MACOSX/") || path == ".DS_Store" || path.ends_with("/.DS_Store");
}

// total is shared by every entry of one archive. It grows by the bytes actually decompressed, not
// by any size the entry claims. Both limits are checked before each chunk is appended, and a throw
// still closes the file through the unique_ptr.
std::string read_entry(zip_t* archive, zip_uint64_t index, std::string_view name,
                       const ZipLimits& limits, std::size_t& total) {
    const std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        refuse("无法读取压缩包中的 " + std::string(name) + "（可能已加密或损坏）");
    }
    std::string bytes;
    std::array<char, 64 * 1024> buffer{};
    while (true) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0) {
            refuse("压缩包中的 " + std::string(name) + " 已损坏");
        }
        if (n == 0) {
            break;
        }
        const auto got = static_cast<std::size_t>(n);
        total += got;
        if (bytes.size() + got > limits.max_entry_bytes) {
            refuse("压缩包中的 " + std::string(name) + " 解压后过大", 413);
        }
        if (total > limits.max_total_bytes) {
            refuse("压缩包解压后过大", 413);
        }
        bytes.append(buffer.data(), got);
    }
    return bytes;
}

// Takes away one folder that holds every file.
void strip_top_folder(std::vector<UnpackedFile>& files) {
    if (files.empty()) {
        return;
    }
    const std::size_t slash = files.front().path.find('/');
    if (slash == std::string::npos) {
        return;
    }
    const std::string top = files.front().path.substr(0, slash + 1);
    if (!std::all_of(files.begin(), files.end(),
                     [&](const UnpackedFile& f) { return f.path.starts_with(top); })) {
        return;
    }
    for (UnpackedFile& f : files) {
        f.path.erase(0, top.size());
    }
}

}  // namespace

std::vector<UnpackedFile> unpack_skill_zip(std::string_view archive_bytes,
                                           const ZipLimits& limits) {
    if (archive_bytes.size() > limits.max_archive_bytes) {
        refuse("压缩包过大", 413);
    }
    zip_error_t error;
    zip_error_init(&error);
    // Flag 0 means libzip does not free the buffer, so archive_bytes must outlive the archive.
    zip_source_t* source =
        zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &error);
    zip_error_fini(&error);
    if (source == nullptr) {
        refuse("无法读取压缩包");
    }
    zip_error_init(&error);
    zip_t* opened = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    // After a failed open the source still belongs to the caller and is freed here. After a
    // successful open the archive owns it.
    if (opened == nullptr) {
        zip_source_free(source);
        refuse("不是有效的 zip 压缩包");
    }
    const std::unique_ptr<zip_t, ArchiveCloser> archive(opened);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<std::size_t>(count) > limits.max_entries) {
        refuse("压缩包中的文件过多", 413);
    }
    std::vector<UnpackedFile> files;
    std::size_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = zip_get_name(archive.get(), i, ZIP_FL_ENC_GUESS);
        if (raw == nullptr) {
            refuse("压缩包的目录已损坏");
        }
        const std::string_view name(raw);
        // This is checked on the raw name, before normalisation, because normalise_skill_path
        // silently drops ".." and would hide it.
        if (escapes(name)) {
            refuse("压缩包中的路径不安全：" + std::string(name));
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For Unix-made archives the high 16 bits of the external attributes hold the file mode,
        // and its type bits mark a symbolic link.
        if (zip_file_get_external_attributes(archive.get(), i, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16U) & kUnixTypeMask) == kUnixSymlink) {
            refuse("压缩包中不能有符号链接：" + std::string(name));
        }
        const std::string path = normalise_skill_path(name);
        // Directory entries, names that normalise to nothing, and clutter such as macOS metadata
        // are skipped without being read.
        if (name.ends_with('/') || name.ends_with('\\') || path.empty() || is_clutter(path)) {
            continue;
        }
        std::string bytes = read_entry(archive.get(), i, name, limits, total);
        // Distinct names such as "a//b" and "a\b" normalise to one path, so duplicates are
        // compared in normalised form. The entry has already counted toward the total.
        if (std::any_of(files.begin(), files.end(),
                        [&](const UnpackedFile& f) { return f.path == path; })) {
            refuse("压缩包中有重复的路径：" + path);
        }
        files.push_back({path, std::move(bytes)});
    }
    strip_top_folder(files);
    return files;
}

std::vector<UnpackedFile> narrow_to_folder(std::vector<UnpackedFile> files,
                                           std::string_view folder) {
    // Matching on prefix + "/" keeps folder "docs" from matching "docs2/x", and a file whose path
    // equals the folder is dropped. An empty or all-dot folder keeps every file.
    const std::string prefix = normalise_skill_path(folder);
    if (prefix.empty()) {
        return files;
    }
    std::vector<UnpackedFile> kept;
    for (UnpackedFile& f : files) {
        if (f.path.starts_with(prefix + "/")) {
            f.path.erase(0, prefix.size() + 1);
            kept.push_back(std::move(f));
        }
    }
    return kept;
}

SkillImport skill_from_files(std::vector<UnpackedFile> files) {
    // SKILL.md must match the root path exactly, which is why unpacking strips a single top folder
    // first.
    const auto main = std::find_if(files.begin(), files.end(),
                                   [](const UnpackedFile& f) { return f.path == kSkillMain; });
    if (main == files.end()) {
        refuse("没有找到 SKILL.md（它必须在技能的根目录）");
    }
    if (!is_text_content(main->bytes)) {
        refuse("SKILL.md 不是 UTF-8 文本");
    }
    if (files.size() > kMaxSkillFiles) {
        refuse("一个技能最多 300 个文件", 413);
    }
    // Parsed before the files move into the result, since main points into that vector.
    const SkillMarkdown md = parse_skill_markdown(main->bytes);
    return {md.name, md.description, std::move(files)};
}

SkillImport skill_from_text(std::string text) {
    std::vector<UnpackedFile> files;
    // A bare text goes through the same checks as the root SKILL.md of an archive.
    files.push_back({std::string(kSkillMain), std::move(text)});
    return skill_from_files(std::move(files));
}

}  // namespace lumora::shop
