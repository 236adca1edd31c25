/*
 * Tests the asset pack from build output to served response. A sample site mixes small, repetitive
 * and incompressible files, an empty file, and a key with a space and non-ASCII letters. It is
 * packed and checked for a minimal table, exact decoding and exact lookups. Further tests cover
 * collecting a directory, the generated C++ source, request resolution with its fallbacks, path
 * normalization, and damaged or trailing-garbage compressed data. The Resolve cases share one
 * packed table built once per suite.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "assets/asset_table.hpp"
#include "pack.hpp"

namespace lumora::assets {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Incompressible data larger than several 4096-byte windows, so decoding has
// to cross window boundaries on both the input and the output side.
std::vector<std::uint8_t> noise(std::size_t n, unsigned seed) {
    // A fixed seed makes the noise the same on every run.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// Repeats one line holding multi-byte UTF-8 text and cuts it to exactly n bytes, so the cut can
// fall inside a character.
std::vector<std::uint8_t> repetitive(std::size_t n) {
    std::vector<std::uint8_t> out;
    const std::string line = "export const message = \"万特利\";\n";
    while (out.size() < n) out.insert(out.end(), line.begin(), line.end());
    out.resize(n);
    return out;
}

// Several files span many 4096-byte windows, while the empty file and the key with a space and
// non-ASCII letters cover the edge cases of packing and lookup.
std::vector<assetpack::SourceFile> site() {
    return {
        {"/index.html", bytes_of("<!doctype html><div id=\"root\"></div>")},
        {"/assets/index-AAAA1111.js", repetitive(300000)},
        {"/assets/index-BBBB2222.css", bytes_of("body{margin:0}")},
        {"/assets/zh-CCCC3333.js", repetitive(86870)},
        {"/lumora.png", noise(13439, 7)},
        {"/docs/index.html", bytes_of("<p>docs</p>")},
        {"/about.html", bytes_of("<p>about</p>")},
        {"/空 白.txt", bytes_of("unicode key")},
        {"/empty.js", {}},
    };
}

TEST(AssetPack, EveryPackedFileDecodesToItsBytesAndEveryKeyIsFound) {
    const auto files = site();
    const auto packed = assetpack::pack(files, 5);
    const auto view = packed.view();
    ASSERT_EQ(packed.slots.size(), files.size()) << "the table should be minimal";
    for (const auto& file : files) {
        const AssetEntry* entry = view.table.find(file.key);
        ASSERT_NE(entry, nullptr) << file.key;
        EXPECT_EQ(entry->key, file.key);
        EXPECT_EQ(entry->plain_size, file.bytes.size());
        const auto plain = decompress(*entry);
        ASSERT_TRUE(plain.has_value()) << file.key;
        EXPECT_EQ(*plain, file.bytes) << file.key;
    }
    // Lookups are exact, so an empty key, a shortened name, a different case and a missing leading
    // slash all miss.
    for (const char* missing : {"/missing.js", "", "/index.htm", "/INDEX.HTML", "index.html"}) {
        EXPECT_EQ(view.table.find(missing), nullptr) << missing;
    }
}

TEST(AssetPack, CollectsTheBuildOutputButNoHiddenFiles) {
    namespace fs = std::filesystem;
    // The process id keeps the directories of concurrent runs apart.
    const fs::path root = fs::temp_directory_path() / ("assetpack-" + std::to_string(::getpid()));
    fs::create_directories(root / "assets");
    fs::create_directories(root / ".cache");
    const auto write = [&](const fs::path& rel, const std::string& text) {
        std::ofstream(root / rel, std::ios::binary) << text;
    };
    write("index.html", "<div id=root></div>");
    write("assets/zh-AAAA1111.js", "export default {}");
    // A hidden file at the top, a hidden directory and a hidden file inside a visible directory
    // must all be skipped.
    write(".built", "");
    write(".cache/x.js", "stale");
    write("assets/.DS_Store", "junk");

    const auto files = assetpack::collect_directory(root);
    fs::remove_all(root);
    std::vector<std::string> keys;
    for (const auto& f : files) keys.push_back(f.key);
    // Keys come sorted and carry a leading slash, so files[0] is the JavaScript file.
    EXPECT_EQ(keys, (std::vector<std::string>{"/assets/zh-AAAA1111.js", "/index.html"}));
    EXPECT_EQ(files[0].bytes, bytes_of("export default {}"));
    // After remove_all the root no longer exists, so collecting it must throw.
    EXPECT_THROW(assetpack::collect_directory(root), std::runtime_error);
}

TEST(AssetPack, ManyKeysStillGetAMinimalPerfectHash) {
    std::vector<assetpack::SourceFile> files;
    // Empty contents keep this test about the hash alone.
    for (int i = 0; i < 500; ++i) files.push_back({"/assets/f" + std::to_string(i) + ".js", {}});
    const auto packed = assetpack::pack(files, 0);
    const auto view = packed.view();
    EXPECT_EQ(packed.slots.size(), files.size());
    for (const auto& f : files) EXPECT_NE(view.table.find(f.key), nullptr) << f.key;
}

TEST(AssetPack, EmittedSourceCarriesEveryKeyAndSize) {
    const std::string text = "hi \"there\" \\ ?\?=";
    const auto packed = assetpack::pack({{"/index.html", bytes_of(text)}}, 5);
    const std::string source = assetpack::emit_cpp(packed);
    EXPECT_NE(source.find("{\"/index.html\", kData0, " +
                          std::to_string(packed.files[0].compressed.size()) + "u, " +
                          std::to_string(text.size()) + "u}"),
              std::string::npos);
    EXPECT_NE(source.find("const AssetTable& embedded_table()"), std::string::npos);
}

struct ResolveCase {
    std::string request;
    std::string served_key;
    std::string content_type;
    // PrintTo makes gtest name a failing case by its request.
    friend void PrintTo(const ResolveCase& c, std::ostream* os) { *os << '"' << c.request << '"'; }
};

class Resolve : public ::testing::TestWithParam<ResolveCase> {
protected:
    // Built once for all Resolve cases and freed after the last of them.
    static void SetUpTestSuite() {
        packed_ = new assetpack::PackedTable(assetpack::pack(site(), 5));
        view_ = new assetpack::PackedTable::View(packed_->view());
    }
    static void TearDownTestSuite() {
        delete view_;
        delete packed_;
    }
    static assetpack::PackedTable* packed_;
    static assetpack::PackedTable::View* view_;
};
assetpack::PackedTable* Resolve::packed_ = nullptr;
assetpack::PackedTable::View* Resolve::view_ = nullptr;

TEST_P(Resolve, ServesTheRightEntry) {
    const auto& c = GetParam();
    const auto served = resolve(view_->table, c.request);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->path, c.served_key);
    EXPECT_EQ(served->content_type, c.content_type);
    const AssetEntry* entry = view_->table.find(c.served_key);
    ASSERT_NE(entry, nullptr);
    // Only the body's length is compared, against the entry's plain size.
    EXPECT_EQ(served->body.size(), entry->plain_size);
}

// A trailing slash after a file name is dropped, and a hashed asset that is missing falls back to
// the boot document rather than failing.
INSTANTIATE_TEST_SUITE_P(
    Requests, Resolve,
    ::testing::Values(
        ResolveCase{"/", "/index.html", "text/html"}, ResolveCase{"", "/index.html", "text/html"},
        ResolveCase{"/index.html", "/index.html", "text/html"},
        ResolveCase{"/assets/zh-CCCC3333.js", "/assets/zh-CCCC3333.js", "text/javascript"},
        ResolveCase{"/assets/index-BBBB2222.css/", "/assets/index-BBBB2222.css", "text/css"},
        ResolveCase{"/lumora.png", "/lumora.png", "image/png"},
        // Fallbacks: ".html", then "/index.html", then the boot document.
        ResolveCase{"/about", "/about.html", "text/html"},
        ResolveCase{"/docs", "/docs/index.html", "text/html"},
        ResolveCase{"/docs/", "/docs/index.html", "text/html"},
        ResolveCase{"/no/such/page", "/index.html", "text/html"},
        ResolveCase{"/no/such/page/", "/index.html", "text/html"},
        ResolveCase{"/assets/missing-XXXX0000.js", "/index.html", "text/html"},
        // Percent escapes are decoded before the lookup.
        ResolveCase{"/%E7%A9%BA%20%E7%99%BD.txt", "/空 白.txt", "application/octet-stream"},
        ResolveCase{"/assets/zh%2DCCCC3333.js", "/assets/zh-CCCC3333.js", "text/javascript"},
        // Broken escapes never crash and end at the boot document.
        ResolveCase{"/%ZZ", "/index.html", "text/html"},
        ResolveCase{"/%E7%A9", "/index.html", "text/html"},
        ResolveCase{"/%", "/index.html", "text/html"}));

struct NormalizeCase {
    std::string raw;
    std::string expected;
    friend void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << '"' << c.raw << '"'; }
};
class Normalize : public ::testing::TestWithParam<NormalizeCase> {};
TEST_P(Normalize, RemovesOneSlashAndDecodes) {
    EXPECT_EQ(normalize_request_path(GetParam().raw), GetParam().expected);
}
// Only one trailing slash is removed, so "//" becomes "/"; an escaped slash becomes a real
// separator, and both "" and "/" map to the boot document.
INSTANTIATE_TEST_SUITE_P(
    Paths, Normalize,
    ::testing::Values(NormalizeCase{"", "/index.html"}, NormalizeCase{"/", "/index.html"},
                      NormalizeCase{"//", "/"}, NormalizeCase{"/a/", "/a"},
                      NormalizeCase{"/a%2Fb", "/a/b"}, NormalizeCase{"/%41%62", "/Ab"},
                      // Malformed escapes stay as written.
                      NormalizeCase{"/%zz", "/%zz"}, NormalizeCase{"/%4", "/%4"},
                      // Bytes that do not form UTF-8 become U+FFFD, one per byte.
                      NormalizeCase{"/%FF", "/\xEF\xBF\xBD"},
                      NormalizeCase{"/%E7%A9x", "/\xEF\xBF\xBD\xEF\xBF\xBDx"},
                      NormalizeCase{"/%C0%AF", "/\xEF\xBF\xBD\xEF\xBF\xBD"}));

TEST(ResolveCorrupt, DamagedEntryCountsAsAbsent) {
    auto packed = assetpack::pack(site(), 5);
    for (auto& f : packed.files) {
        if (f.key == "/assets/zh-CCCC3333.js") {
            // Flip bytes in the middle of the stream.
            for (std::size_t i = f.compressed.size() / 3; i < f.compressed.size() / 3 + 16; ++i) {
                f.compressed[i] ^= 0x5a;
            }
        }
        if (f.key == "/about.html") f.compressed.resize(f.compressed.size() / 2);  // truncated
    }
    const auto view = packed.view();
    const auto served = resolve(view.table, "/assets/zh-CCCC3333.js");
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->path, "/index.html");
    // "/about" first maps to the truncated /about.html, which fails to decode, and only then falls
    // back to /index.html.
    const auto about = resolve(view.table, "/about");
    ASSERT_TRUE(about.has_value());
    EXPECT_EQ(about->path, "/index.html");
}

TEST(ResolveCorrupt, NoBootDocumentMeansNoAnswer) {
    // Without /index.html there is nothing to fall back to, so a miss gives no answer while an
    // existing key still resolves.
    const auto packed = assetpack::pack({{"/app.js", bytes_of("1")}}, 5);
    const auto view = packed.view();
    EXPECT_FALSE(resolve(view.table, "/missing").has_value());
    EXPECT_TRUE(resolve(view.table, "/app.js").has_value());
}

TEST(Decompress, TrailingGarbageIsRejected) {
    auto packed = assetpack::pack({{"/index.html", bytes_of("<p>x</p>")}}, 5);
    // A single zero byte after an otherwise complete stream must make decompress fail.
    packed.files[0].compressed.push_back(0x00);
    const auto view = packed.view();
    EXPECT_FALSE(decompress(view.entries[0]).has_value());
}

}  // namespace
}  // namespace lumora::assets
