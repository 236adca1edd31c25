// The installers at /downloads/<name> and the development path that offers a
// release, over real HTTP on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "raw_http.hpp"
#include "server/http_service.hpp"
#include "store/settings.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

using std::string_view_literals::operator""sv;

// A NUL inside: installers are binary and must come out byte for byte.
constexpr std::string_view kInstaller = "DMG\x00\x01 installer bytes of Lumora 1.8.0"sv;
// This text goes into the outside file, the hidden file and the old installer. The refusal cases
// check that it never shows up in an answer body.
constexpr std::string_view kOutsideText = "text of a file beside the downloads folder";

// dir/outside.txt beside dir/downloads/, which holds the installer, a
// hidden file, a folder with a file in it, and a link to the outside file.
class ReleaseService {
public:
    // The files are laid out first, and then the service is set up. demo enables the development
    // release path, and with_downloads points the service at the folder. Binding port 0 lets the
    // kernel choose a free port, and serve then runs on its own thread.
    ReleaseService(bool demo, bool with_downloads)
        : store_(
              std::make_unique<store::Store>(store::Store::open((dir_.path() / "db").string()))) {
        dir_.write("outside.txt", kOutsideText);
        dir_.write("downloads/Lumora-1.8.0.dmg", std::string(kInstaller));
        dir_.write("downloads/.hidden.dmg", kOutsideText);
        dir_.write("downloads/old/Lumora-1.7.4.dmg", kOutsideText);
        // A link inside the folder that leads outside it; the refusal table asks for it.
        fs::create_symlink(dir_.path() / "outside.txt", dir_.path() / "downloads/link.dmg");
        server::ServiceConfig config;
        config.key = test_key();
        config.demo = demo;
        if (with_downloads) {
            config.downloads = dir_.path() / "downloads";
        }
        service_ = std::make_unique<server::HttpService>(*store_, router_, std::move(config));
        port_ = service_->bind("127.0.0.1", 0);
        thread_ = std::thread([this] { service_->serve(); });
    }
    // stop comes before join, or the join would wait on serve forever. The members are then
    // destroyed in reverse order, so the service goes before the router, the store and the folder
    // it uses.
    ~ReleaseService() {
        service_->stop();
        thread_.join();
    }
    ReleaseService(const ReleaseService&) = delete;
    ReleaseService& operator=(const ReleaseService&) = delete;
    ReleaseService(ReleaseService&&) = delete;
    ReleaseService& operator=(ReleaseService&&) = delete;

    // Where the installers are, to add or change one while the service runs.
    fs::path downloads() const { return dir_.path() / "downloads"; }
    int port() const { return port_; }

    httplib::Client client() const {
        httplib::Client client("127.0.0.1", port_);
        // The paths are sent exactly as the case writes them.
        client.set_url_encode(false);
        return client;
    }
    store::Store& store() { return *store_; }

private:
    // Declared first so the folder exists before the store opens its database in it, and is
    // removed last.
    TempDir dir_;
    std::unique_ptr<store::Store> store_;
    rpc::Router router_;
    std::unique_ptr<server::HttpService> service_;
    int port_ = 0;
    std::thread thread_;
};

// GET and HEAD report the same Content-Length; only the GET body is compared.
TEST(Downloads, AnInstallerGoesOutWithItsLength) {
    const ReleaseService service(false, true);
    const httplib::Result whole = service.client().Get("/downloads/Lumora-1.8.0.dmg");
    const httplib::Result head = service.client().Head("/downloads/Lumora-1.8.0.dmg");
    ASSERT_TRUE(whole && head);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, kInstaller);
    EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(kInstaller.size()));
    EXPECT_EQ(whole->get_header_value("Content-Type"), "application/x-apple-diskimage");
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(kInstaller.size()));
}

// bytes=5- asks from offset 5 to the end. Content-Range gives the last index as inclusive, so for
// n bytes it reads "bytes 5-(n-1)/n".
TEST(Downloads, AnInterruptedDownloadCanAskForTheRest) {
    const ReleaseService service(false, true);
    const httplib::Result rest =
        service.client().Get("/downloads/Lumora-1.8.0.dmg", {{"Range", "bytes=5-"}});
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->status, 206);
    EXPECT_EQ(rest->body, kInstaller.substr(5));
    EXPECT_EQ(rest->get_header_value("Content-Range"), "bytes 5-" +
                                                           std::to_string(kInstaller.size() - 1) +
                                                           "/" + std::to_string(kInstaller.size()));
}

// An installer far larger than one piece of the answer, in a pattern that
// does not repeat at a piece's length, so a piece read from the wrong place
// shows.
constexpr std::size_t kLargeSize = std::size_t{300} * 1024 + 7;

// Byte i is (7i + i/251) mod 256. The 7i term alone repeats every 256 bytes, and the added i/251
// shifts it every 251 bytes. For example, byte 251 is (1757 + 1) mod 256 = 222.
std::string large_installer() {
    std::string bytes(kLargeSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    }
    return bytes;
}

// offset and length say where the expected body sits in the file. status is 200 for the whole file
// and 206 for a range.
struct LargeCase {
    std::string name;
    std::string range;  // "" for none
    int status;
    std::size_t offset;
    std::size_t length;
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeDownloads : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargeDownloads, ComeOutByteForByteFromWhereTheyWereAskedFor) {
    const ReleaseService service(false, true);
    const std::string installer = large_installer();
    // The file is written while the service runs, so this case also shows that files are looked up
    // on each request.
    std::ofstream(service.downloads() / "Lumora-2.0.0.dmg", std::ios::binary) << installer;
    httplib::Headers headers;
    if (!GetParam().range.empty()) headers.emplace("Range", GetParam().range);
    const httplib::Result result = service.client().Get("/downloads/Lumora-2.0.0.dmg", headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, GetParam().status);
    EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(GetParam().length));
    EXPECT_TRUE(result->body == installer.substr(GetParam().offset, GetParam().length))
        << "the body differs from the file at bytes " << GetParam().offset << " and on";
    if (GetParam().status == 206) {
        EXPECT_EQ(result->get_header_value("Content-Range"),
                  "bytes " + std::to_string(GetParam().offset) + "-" +
                      std::to_string(GetParam().offset + GetParam().length - 1) + "/" +
                      std::to_string(installer.size()));
    }
}

// Ranges are inclusive: 65530-200000 is 200000 - 65530 + 1 = 134471 bytes. bytes=-10 is a suffix
// range, meaning the last ten bytes, starting at kLargeSize - 10.
INSTANTIATE_TEST_SUITE_P(
    Table, LargeDownloads,
    ::testing::Values(LargeCase{"Whole", "", 200, 0, kLargeSize},
                      LargeCase{"AcrossPieces", "bytes=65530-200000", 206, 65530, 134471},
                      LargeCase{"TheRest", "bytes=100000-", 206, 100000, kLargeSize - 100000},
                      LargeCase{"TheLastBytes", "bytes=-10", 206, kLargeSize - 10, 10},
                      LargeCase{"OneByte", "bytes=70000-70000", 206, 70000, 1}),
    [](const ::testing::TestParamInfo<LargeCase>& info) { return info.param.name; });

TEST(Downloads, AnEmptyFileIsAnEmptyAnswer) {
    const ReleaseService service(false, true);
    // The temporary stream creates the file and closes it at once, leaving it empty.
    std::ofstream(service.downloads() / "empty.dmg");
    const httplib::Result result = service.client().Get("/downloads/empty.dmg");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Length"), "0");
    EXPECT_EQ(result->body, "");
}

TEST(Downloads, AnInstallerThatShrinksWhileSentEndsTheConnection) {
    const ReleaseService service(false, true);
    // Far more than the connection holds in flight, and without the disk space: the service
    // can still be sending it when the file shrinks.
    const fs::path file = service.downloads() / "Lumora-3.0.0.dmg";
    // The file holds one byte, and resize_file then pads it with zeros up to 64 MiB.
    std::ofstream(file, std::ios::binary).put('D');
    fs::resize_file(file, std::uintmax_t{64} << 20);
    const auto deadline = RawConnection::Clock::now() + std::chrono::seconds(20);
    RawConnection connection(service.port(), deadline);
    ASSERT_TRUE(
        connection.send(get_request(service.port(), "/downloads/Lumora-3.0.0.dmg"), deadline));
    // The length has been promised and the bytes are on their way.
    ASSERT_TRUE(connection.await_head(deadline));
    // The shrink happens only after the head, with its 64 MiB Content-Length, has arrived.
    fs::resize_file(file, 1000);

    // The promised length can no longer be sent: the answer stays short and the service
    // closes the connection instead of leaving it waiting.
    EXPECT_FALSE(connection.read_answer(deadline).has_value());
    EXPECT_FALSE(connection.usable()) << "the connection was left open";
    // A new request is still served in full, so the failure ended only that one connection.
    const httplib::Result next = service.client().Get("/downloads/Lumora-1.8.0.dmg");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, kInstaller);
}

class DownloadRefusals : public ::testing::TestWithParam<std::string> {};

// Each path must get a 400 or 404 with a JSON body, and never the outside text. The paths cover
// plain and percent-encoded "..", an encoded slash, a hidden file, a subfolder and a file in it,
// the link, and a NUL. They reach the service as written because the client turns off URL
// encoding.
TEST_P(DownloadRefusals, NeverAnswerAnythingButAPlainFileOfTheFolder) {
    const ReleaseService service(false, true);
    const httplib::Result result = service.client().Get(GetParam());
    ASSERT_TRUE(result) << GetParam();
    EXPECT_TRUE(result->status == 404 || result->status == 400) << result->status;
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(result->body.find(kOutsideText), std::string::npos) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DownloadRefusals,
    ::testing::Values("/downloads/", "/downloads/missing.dmg", "/downloads/../outside.txt",
                      "/downloads/%2e%2e/outside.txt", "/downloads/..%2foutside.txt",
                      "/downloads/.hidden.dmg", "/downloads/old", "/downloads/old/Lumora-1.7.4.dmg",
                      "/downloads/old%2FLumora-1.7.4.dmg", "/downloads/link.dmg", "/downloads/..",
                      "/downloads/%00"));

// A demo run with no downloads folder still answers the path, as a JSON 404.
TEST(Downloads, WithoutAFolderThePathIsAJson404) {
    const ReleaseService service(true, false);
    const httplib::Result result = service.client().Get("/downloads/Lumora-1.8.0.dmg");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(nlohmann::json::parse(result->body), nlohmann::json({{"error", "未找到"}}));
}

// Any method other than GET, HEAD and OPTIONS gets 405 with an Allow header that lists them.
TEST(Downloads, APostIsAnsweredWithTheAllowList) {
    const ReleaseService service(false, true);
    const httplib::Result result =
        service.client().Post("/downloads/Lumora-1.8.0.dmg", "{}", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 405);
    EXPECT_EQ(result->get_header_value("Allow"), "GET, HEAD, OPTIONS");
}

// If the request fails, the EXPECT records the failure, and a null JSON is returned so the
// caller's comparison fails too.
nlohmann::json version_record(const ReleaseService& service) {
    const httplib::Result result = service.client().Get("/api/app/version");
    EXPECT_TRUE(result);
    return result ? nlohmann::json::parse(result->body) : nlohmann::json();
}

// Before the post, the store has a version and a macos entry in the per-system versions. After it,
// versions is empty. The post's own answer must equal what the version path answers afterwards.
TEST(AppRelease, AnOfferedReleaseIsWhatTheVersionPathAnswers) {
    ReleaseService service(true, true);
    service.store().with([](store::Database& db) {
        store::put_setting(db, "app_version", "1.7.4");
        store::put_setting(db, "app_versions", R"({"macos":"1.7.4"})");
    });
    const nlohmann::json release = {
        {"version", "1.8.0"},
        {"notes", "更快的启动\n新的下载页"},
        {"downloads", {{"macos", "https://updates.example/Lumora-1.8.0.dmg"}}},
    };
    const httplib::Result offered =
        service.client().Post("/api/dev/app-release", release.dump(), "application/json");
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->status, 200);

    const nlohmann::json expected = {
        {"version", "1.8.0"},
        // The per-system version of before no longer hides the new one.
        {"versions", nlohmann::json::object()},
        {"downloads", {{"macos", "https://updates.example/Lumora-1.8.0.dmg"}}},
        {"notes", "更快的启动\n新的下载页"},
    };
    EXPECT_EQ(nlohmann::json::parse(offered->body), expected);
    EXPECT_EQ(version_record(service), expected);
}

struct BadRelease {
    std::string name;
    std::string body;
};

void PrintTo(const BadRelease& c, std::ostream* os) { *os << c.name; }

class AppReleaseRefusals : public ::testing::TestWithParam<BadRelease> {};

// The version record is read before and after, so a refused body must leave no partial change.
TEST_P(AppReleaseRefusals, LeaveTheReleaseAsItWas) {
    ReleaseService service(true, false);
    service.store().with(
        [](store::Database& db) { store::put_setting(db, "app_version", "1.7.4"); });
    const nlohmann::json before = version_record(service);
    const httplib::Result result =
        service.client().Post("/api/dev/app-release", GetParam().body, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_TRUE(nlohmann::json::parse(result->body).contains("error"));
    EXPECT_EQ(version_record(service), before);
}

// The table covers a body that isn't JSON or isn't an object, a missing or empty version, a number
// version, a version of 65 characters, a list of downloads, and members of the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Table, AppReleaseRefusals,
    ::testing::Values(
        BadRelease{"NotJson", "version 1.8.0"}, BadRelease{"NotAnObject", "[]"},
        BadRelease{"NoVersion", R"({"notes":"x"})"},
        BadRelease{"EmptyVersion", R"({"version":""})"},
        BadRelease{"NumberVersion", R"({"version":1.8})"},
        BadRelease{"LongVersion", R"({"version":")" + std::string(65, '1') + R"("})"},
        BadRelease{"DownloadsList", R"({"version":"1.8.0","downloads":["x"]})"},
        BadRelease{"DownloadNotText", R"({"version":"1.8.0","downloads":{"macos":1}})"},
        BadRelease{"VersionsNotText", R"({"version":"1.8.0","versions":{"ios":null}})"},
        BadRelease{"NotesNotText", R"({"version":"1.8.0","notes":["a"]})"}),
    [](const ::testing::TestParamInfo<BadRelease>& info) { return info.param.name; });

// Outside a demo run the path answers 404, and the version stays the empty text of a store with no
// release setting.
TEST(AppRelease, ExistsOnlyInADemoRun) {
    const ReleaseService service(false, false);
    const httplib::Result result =
        service.client().Post("/api/dev/app-release", R"({"version":"9.0.0"})", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(version_record(service).at("version"), "");
}

}  // namespace
}  // namespace lumora::testing
