// Serving the built page: the file decision table, and the HTTP answers
// including every way of trying to leave the folder.
#include "server/web_root.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "test_support.hpp"

namespace lumora::server {
namespace {

namespace fs = std::filesystem;

// Must never appear in an HTTP answer; WebRootEscapes searches every body for it.
constexpr std::string_view kOutsideFileText = "text of a file outside the web root";
constexpr std::string_view kIndex = "<!doctype html><title>万特利</title><div id=root></div>";

// dir/secret.txt beside dir/page/ (the web root), with a link from inside
// the page to the secret.
class PageFolder {
public:
    // Besides ordinary files, the root holds a dotfile, an empty folder and a link to the secret
    // outside, one for each kind of refused or fallback address.
    PageFolder() {
        dir_.write("secret.txt", kOutsideFileText);
        dir_.write("page/index.html", kIndex);
        dir_.write("page/assets/app-3f2a.js", "console.log(1)");
        dir_.write("page/assets/app-3f2a.css", "body{}");
        dir_.write("page/logo.svg", "<svg/>");
        dir_.write("page/.built", "stamp");
        fs::create_directories(dir_.path() / "page/empty-dir");
        // The link sits inside the root but points at secret.txt, so following it would leave the
        // folder.
        fs::create_symlink(dir_.path() / "secret.txt", dir_.path() / "page/link.txt");
        // The expected files in the table are built from this resolved path, so it has to match
        // what the lookup returns even if the temp folder sits behind a link.
        root_ = fs::canonical(dir_.path() / "page");
    }
    const fs::path& root() const { return root_; }
    // The folder holding secret.txt, one level above the root.
    fs::path outside() const { return fs::canonical(dir_.path()); }

private:
    lumora::testing::TempDir dir_;
    fs::path root_;
};

struct LookupCase {
    std::string path;
    WebVerdict verdict;
    std::string file;  // relative to the root, for File
};

// gtest prints this for a failing case; the quotes make empty or space-padded paths visible.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << "\"" << c.path << "\""; }

// Test names may hold only letters, digits and underscores.
std::string name_of(std::string_view path, std::size_t index) {
    // The index keeps names unique: /../secret.txt and /..\secret.txt both map to ____secret_txt
    // and differ only as p9____secret_txt and p15____secret_txt.
    std::string name = "p";
    name += std::to_string(index);
    name += '_';
    for (const char c : path) {
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_');
    }
    return name;
}

class WebRootLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(WebRootLookup, DecidesEveryAddress) {
    // Each case gets its own fresh folder.
    const PageFolder page;
    const WebLookup lookup = resolve_web_path(page.root(), GetParam().path);
    EXPECT_EQ(lookup.verdict, GetParam().verdict);
    // Only File rows name a file to compare.
    if (GetParam().verdict == WebVerdict::File) {
        EXPECT_EQ(lookup.file, page.root() / GetParam().file);
    }
}

// In these rows doubled slashes collapse, and a folder or a missing page route falls back to the
// index. A missing name with an extension, or one under assets, is NotFound. Dot segments are
// refused even when they would stay inside, as are dotfiles, links, backslashes, a NUL byte and
// paths without a leading slash.
INSTANTIATE_TEST_SUITE_P(
    Table, WebRootLookup,
    ::testing::Values(LookupCase{"/", WebVerdict::File, "index.html"},
                      LookupCase{"/index.html", WebVerdict::File, "index.html"},
                      LookupCase{"/assets/app-3f2a.js", WebVerdict::File, "assets/app-3f2a.js"},
                      LookupCase{"//assets//app-3f2a.js", WebVerdict::File, "assets/app-3f2a.js"},
                      LookupCase{"/orders/search", WebVerdict::Fallback, ""},
                      LookupCase{"/empty-dir", WebVerdict::Fallback, ""},
                      LookupCase{"/assets/app-old.js", WebVerdict::NotFound, ""},
                      LookupCase{"/assets/nothing", WebVerdict::NotFound, ""},
                      LookupCase{"/missing.png", WebVerdict::NotFound, ""},
                      LookupCase{"/../secret.txt", WebVerdict::Rejected, ""},
                      LookupCase{"/assets/../../secret.txt", WebVerdict::Rejected, ""},
                      LookupCase{"/./index.html", WebVerdict::Rejected, ""},
                      LookupCase{"/..", WebVerdict::Rejected, ""},
                      LookupCase{"/.built", WebVerdict::Rejected, ""},
                      LookupCase{"/link.txt", WebVerdict::Rejected, ""},
                      LookupCase{"/..\\secret.txt", WebVerdict::Rejected, ""},
                      LookupCase{std::string("/index.html\0.js", 15), WebVerdict::Rejected, ""},
                      LookupCase{"index.html", WebVerdict::Rejected, ""},
                      LookupCase{"", WebVerdict::Rejected, ""}),
    [](const auto& info) { return name_of(info.param.path, info.index); });

// The test only requires that the verdict is not File; which refusal comes back is left open.
TEST(WebRootLookup, AnAbsolutePathStaysInsideTheFolder) {
    const PageFolder page;
    const std::string absolute = (page.outside() / "secret.txt").string();
    const WebLookup lookup = resolve_web_path(page.root(), absolute);
    EXPECT_NE(lookup.verdict, WebVerdict::File);
}

struct TypeCase {
    std::string file;
    std::string type;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.file; }

class WebRootTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(WebRootTypes, ByExtension) { EXPECT_EQ(content_type_for(GetParam().file), GetParam().type); }

// Extensions match regardless of case, as .JS and .APK show, and a missing or unknown extension
// gives application/octet-stream.
INSTANTIATE_TEST_SUITE_P(
    Table, WebRootTypes,
    ::testing::Values(TypeCase{"index.html", "text/html; charset=utf-8"},
                      TypeCase{"a/app.JS", "text/javascript; charset=utf-8"},
                      TypeCase{"app.css", "text/css; charset=utf-8"},
                      TypeCase{"logo.svg", "image/svg+xml"}, TypeCase{"font.woff2", "font/woff2"},
                      TypeCase{"data.json", "application/json"},
                      TypeCase{"blob", "application/octet-stream"},
                      TypeCase{"x.exe", "application/octet-stream"},
                      TypeCase{"Lumora-1.8.0.APK", "application/vnd.android.package-archive"},
                      TypeCase{"Lumora-1.8.0.dmg", "application/x-apple-diskimage"}));

class WebRootOverHttp : public ::testing::Test {
protected:
    // page_ is declared before service_, so the folder exists when the service gets its root and
    // outlives the service.
    PageFolder page_;
    lumora::testing::LiveService service_{page_.root()};
};

TEST_F(WebRootOverHttp, ServesThePageWithItsTypes) {
    httplib::Client client = service_.client();
    const httplib::Result index = client.Get("/");
    const httplib::Result script = client.Get("/assets/app-3f2a.js");
    const httplib::Result style = client.Get("/assets/app-3f2a.css");
    ASSERT_TRUE(index && script && style);
    EXPECT_EQ(index->status, 200);
    EXPECT_EQ(index->body, kIndex);
    EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The index is revalidated on each use, while hashed assets are cached for 31536000 seconds,
    // which is 365 days.
    EXPECT_EQ(index->get_header_value("Cache-Control"), "no-cache");
    EXPECT_EQ(script->status, 200);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(script->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(style->get_header_value("Content-Type"), "text/css; charset=utf-8");
}

// An unknown page route is answered with the index, but a stale asset name is not.
TEST_F(WebRootOverHttp, UnknownPageAddressesGetTheIndexAndMissingFilesA404) {
    httplib::Client client = service_.client();
    const httplib::Result route = client.Get("/account/recharge");
    const httplib::Result stale = client.Get("/assets/app-0000.js");
    ASSERT_TRUE(route && stale);
    EXPECT_EQ(route->status, 200);
    EXPECT_EQ(route->body, kIndex);
    EXPECT_EQ(stale->status, 404);
}

// /api addresses never fall back to the index: an unknown one gets the JSON 404 body.
TEST_F(WebRootOverHttp, TheServicePathsAreNotThePage) {
    httplib::Client client = service_.client();
    const httplib::Result api = client.Get("/api/nothing-here");
    const httplib::Result config = client.Get("/api/public/runtime-config");
    ASSERT_TRUE(api && config);
    EXPECT_EQ(api->status, 404);
    EXPECT_EQ(api->body, R"({"error":"未找到"})");
    EXPECT_EQ(config->status, 200);
}

class WebRootEscapes : public WebRootOverHttp, public ::testing::WithParamInterface<std::string> {};

TEST_P(WebRootEscapes, NeverReachAFileOutsideTheFolder) {
    std::string path = GetParam();
    const std::string outside = page_.outside().string();
    // Each nine-character {outside} marker becomes the resolved parent folder, so a case can name
    // the secret by absolute path.
    for (std::size_t at = path.find("{outside}"); at != std::string::npos;
         at = path.find("{outside}")) {
        path.replace(at, 9, outside);
    }
    const httplib::Result result = service_.client().Get(path);
    ASSERT_TRUE(result) << path;
    // Any status but 500 passes, as long as the secret text is not in the body.
    EXPECT_EQ(result->body.find(kOutsideFileText), std::string::npos) << path;
    EXPECT_NE(result->status, 500) << path;
}

// The rows repeat the table's escapes over HTTP and add percent-encoded dots, slashes and
// backslashes, an encoded NUL and absolute paths.
INSTANTIATE_TEST_SUITE_P(Table, WebRootEscapes,
                         ::testing::Values("/../secret.txt", "/assets/../../secret.txt",
                                           "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
                                           "/assets/..%2f..%2fsecret.txt", "/%2e%2e%5csecret.txt",
                                           "/link.txt", "/{outside}/secret.txt",
                                           "//{outside}/secret.txt", "/%2F{outside}%2Fsecret.txt",
                                           "/index.html%00.js", "/.built"));

}  // namespace
}  // namespace lumora::server
