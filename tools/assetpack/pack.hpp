// Build step that turns the page's build output into the asset table compiled
// into the host: every file Brotli-compressed, keyed by its path on the in-app
// origin, found through a minimal perfect hash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "assets/asset_table.hpp"

namespace lumora::assetpack {

struct SourceFile {
    std::string key;  // "/assets/index-XXXX.js"
    std::vector<std::uint8_t> bytes;
};

struct PackedFile {
    std::string key;
    std::vector<std::uint8_t> compressed;
    std::size_t plain_size = 0;
};

struct PackedTable {
    std::vector<PackedFile> files;
    std::vector<std::uint32_t> displacements;
    std::vector<std::uint32_t> slots;

    // A view over this table's own storage, for lookups in the same process.
    struct View {
        std::vector<assets::AssetEntry> entries;
        assets::AssetTable table;
    };
    View view() const;
};

// Every regular file below root, keyed "/" + its relative path with "/"
// separators, sorted by key so that the output does not depend on directory
// order.
std::vector<SourceFile> collect_directory(const std::filesystem::path& root);

// quality: Brotli quality 0..11.
PackedTable pack(const std::vector<SourceFile>& files, int quality = 11);

// The table as a C++ translation unit defining assets::embedded_table().
std::string emit_cpp(const PackedTable& table);

}  // namespace lumora::assetpack
