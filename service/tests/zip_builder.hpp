// Small zip archives built in memory for the import tests, including the
// hostile ones (climbing names, links, bombs) no tool would make by itself.
#pragma once

#include <zip.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora::testing {

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool symlink = false;
    bool directory = false;
};

// Returns the finished archive as raw bytes, and throws std::runtime_error if the archive cannot
// be started, an entry cannot be added, or the archive cannot be written.
inline std::string build_zip(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The buffer source is kept alive so that it survives zip_close, which would otherwise free it
    // along with the archive; the written bytes are read back from it afterwards.
    zip_source_keep(out);
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot start an archive");
    }
    for (const ZipEntry& e : entries) {
        zip_int64_t index = 0;
        if (e.directory) {
            index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // With freep 0, libzip does not copy the data and reads it only at zip_close, so each
            // entry's bytes must stay alive until then.
            zip_source_t* data = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
            index = zip_file_add(archive, e.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0) {
            throw std::runtime_error("cannot add " + e.name);
        }
        if (e.symlink) {
            // The Unix mode goes in the upper 16 bits of the external attributes; 0120777 is the
            // symlink type with full permissions, so the entry's bytes act as the link target.
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, 0120777U << 16U);
        }
    }
    if (zip_close(archive) != 0) {
        throw std::runtime_error("cannot write the archive");
    }
    // Reopens the source to read back what zip_close wrote, seeking to the end to learn its size.
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_source_read(out, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

inline const std::string kSkillText =
    "---\nname: Release notes\ndescription: \"Use when: writing notes\"\n---\n\n1. Read the log.\n";

}  // namespace lumora::testing
