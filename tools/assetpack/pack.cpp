#include "pack.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "assets/perfect_hash.hpp"

namespace lumora::assetpack {

namespace fs = std::filesystem;

std::vector<SourceFile> collect_directory(const fs::path& root) {
    if (!fs::is_directory(root)) {
        throw std::runtime_error("not a directory: " + root.string());
    }
    std::vector<SourceFile> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const auto& item = *it;
        // Hidden files (build stamps, editor droppings) are not part of the page.
        if (item.path().filename().string().starts_with(".")) {
            if (item.is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + item.path().string());
        SourceFile file;
        file.key = "/";
        file.key += fs::relative(item.path(), root).generic_string();
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
    return files;
}

namespace {

std::vector<std::uint8_t> brotli_compress(const std::vector<std::uint8_t>& plain, int quality,
                                          bool text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(plain.size());
    if (size == 0) size = plain.size() + 1024;
    std::vector<std::uint8_t> out(size);
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW,
                               text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, plain.size(),
                               plain.data(), &size, out.data())) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

bool is_text(const std::string& key) {
    for (const char* ext : {".html", ".js", ".css", ".svg", ".json", ".txt"}) {
        if (key.ends_with(ext)) return true;
    }
    return false;
}

// Hash-and-displace: buckets with more keys are placed first, each trying
// displacements until all its keys land in free slots.
bool place(const std::vector<std::uint64_t>& bases, std::uint32_t bucket_count,
           std::uint32_t slot_count, std::vector<std::uint32_t>& displacements,
           std::vector<std::uint32_t>& slots) {
    std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
    for (std::uint32_t i = 0; i < bases.size(); ++i) {
        buckets[assets::bucket_of(bases[i], bucket_count)].push_back(i);
    }
    std::vector<std::uint32_t> order(bucket_count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    displacements.assign(bucket_count, 0);
    slots.assign(slot_count, assets::AssetTable::kEmptySlot);
    constexpr std::uint32_t kMaxTries = 1u << 20;
    for (std::uint32_t b : order) {
        if (buckets[b].empty()) break;
        bool placed = false;
        for (std::uint32_t d = 0; d < kMaxTries && !placed; ++d) {
            std::vector<std::uint32_t> taken;
            bool ok = true;
            for (std::uint32_t key : buckets[b]) {
                const auto s = assets::slot_of(bases[key], d, slot_count);
                if (slots[s] != assets::AssetTable::kEmptySlot ||
                    std::find(taken.begin(), taken.end(), s) != taken.end()) {
                    ok = false;
                    break;
                }
                taken.push_back(s);
            }
            if (!ok) continue;
            for (std::size_t k = 0; k < taken.size(); ++k) slots[taken[k]] = buckets[b][k];
            displacements[b] = d;
            placed = true;
        }
        if (!placed) return false;
    }
    return true;
}

}  // namespace

PackedTable pack(const std::vector<SourceFile>& files, int quality) {
    PackedTable table;
    std::vector<std::uint64_t> bases;
    for (const auto& file : files) {
        for (const auto& other : table.files) {
            if (other.key == file.key) throw std::runtime_error("duplicate key " + file.key);
        }
        PackedFile packed;
        packed.key = file.key;
        packed.plain_size = file.bytes.size();
        packed.compressed = brotli_compress(file.bytes, quality, is_text(file.key));
        bases.push_back(assets::fnv1a64(packed.key));
        table.files.push_back(std::move(packed));
    }
    const auto n = static_cast<std::uint32_t>(table.files.size());
    if (n == 0) return table;
    // Minimal first (one slot per key); grow only if no displacement works.
    for (std::uint32_t slot_count = n;; slot_count += std::max<std::uint32_t>(1, n / 8)) {
        const std::uint32_t bucket_count = std::max<std::uint32_t>(1, (n + 1) / 2);
        if (place(bases, bucket_count, slot_count, table.displacements, table.slots)) break;
    }
    return table;
}

PackedTable::View PackedTable::view() const {
    View v;
    for (const auto& f : files) {
        v.entries.push_back({f.key, f.compressed.data(), f.compressed.size(), f.plain_size});
    }
    v.table.entries = v.entries;
    v.table.displacements = displacements;
    v.table.slots = slots;
    return v;
}

namespace {

void write_bytes_literal(std::ostringstream& out, const std::vector<std::uint8_t>& bytes) {
    // Octal escapes are always written with three digits, so a following
    // digit can never extend them; printable ASCII is written as itself to
    // keep the generated file (and the compile) small.
    constexpr std::size_t kPerLine = 96;
    std::size_t on_line = 0;
    out << "    \"";
    for (std::uint8_t b : bytes) {
        if (on_line >= kPerLine) {
            out << "\"\n    \"";
            on_line = 0;
        }
        if (b >= 0x20 && b < 0x7f && b != '\\' && b != '"' && b != '?') {
            out << static_cast<char>(b);
            ++on_line;
        } else {
            out << '\\' << static_cast<char>('0' + ((b >> 6) & 7))
                << static_cast<char>('0' + ((b >> 3) & 7)) << static_cast<char>('0' + (b & 7));
            on_line += 4;
        }
    }
    out << "\"";
}

std::string escape_key(const std::string& key) {
    std::string out;
    for (unsigned char c : key) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

std::string emit_cpp(const PackedTable& table) {
    std::ostringstream out;
    out << "// Generated by tools/assetpack from the page's build output. Do not edit.\n"
           "#include <cstdint>\n\n#include \"assets/asset_table.hpp\"\n\n"
           "namespace lumora::assets {\nnamespace {\n\n";
    for (std::size_t i = 0; i < table.files.size(); ++i) {
        const auto& f = table.files[i];
        out << "// " << escape_key(f.key) << ": " << f.compressed.size() << " of " << f.plain_size
            << " bytes\n";
        out << "const unsigned char kData" << i << "[] =\n";
        write_bytes_literal(out, f.compressed);
        out << ";\n\n";
    }
    out << "const AssetEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < table.files.size(); ++i) {
        const auto& f = table.files[i];
        out << "    {\"" << escape_key(f.key) << "\", kData" << i << ", " << f.compressed.size()
            << "u, " << f.plain_size << "u},\n";
    }
    if (table.files.empty()) out << "    {\"\", nullptr, 0u, 0u},\n";
    out << "};\n\nconst std::uint32_t kDisplacements[] = {";
    for (auto d : table.displacements) out << d << "u, ";
    if (table.displacements.empty()) out << "0u";
    out << "};\nconst std::uint32_t kSlots[] = {";
    for (auto s : table.slots) out << s << "u, ";
    if (table.slots.empty()) out << "0u";
    out << "};\n\n}  // namespace\n\nconst AssetTable& embedded_table() {\n"
           "    static const AssetTable table{\n";
    if (table.files.empty()) {
        out << "        {}, {}, {}};\n";
    } else {
        out << "        std::span<const AssetEntry>(kEntries),\n"
               "        std::span<const std::uint32_t>(kDisplacements),\n"
               "        std::span<const std::uint32_t>(kSlots)};\n";
    }
    out << "    return table;\n}\n\n}  // namespace lumora::assets\n";
    return out.str();
}

}  // namespace lumora::assetpack
