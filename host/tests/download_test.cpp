/*
 * Tests download_with_progress against a local HTTPS server whose certificate comes from a test
 * authority, covering full downloads, redirects, unsized bodies, failures, certificate trust and
 * refused addresses. The certificates are made once per suite and their folder is removed at the
 * end. Each test gets a fresh server and a DownloadTarget in a folder named after the test.
 * fetch() records every progress payload and, once the target file exists, its permission bits, so
 * tests can check both the reported steps and that the file stays private while it is written.
 */
#include "update/download.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "support/local_https.hpp"
#include "support/test_tls.hpp"

namespace lumora::update {
namespace {

using lumora::testing::LocalServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class Download : public ::testing::Test {
protected:
    // Made once and shared by every test in the suite; teardown deletes their folder, which also
    // holds every test's download folder.
    static void SetUpTestSuite() {
        certs_ = new lumora::testing::TestCertificates(lumora::testing::make_test_certificates());
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(certs_->folder);
        delete certs_;
        certs_ = nullptr;
    }
    void SetUp() override {
        server_ = std::make_unique<LocalServer>(*certs_);
        // Each test downloads into its own subfolder named after it, so files from earlier tests
        // cannot be mistaken for this one's.
        folder_ = std::filesystem::path(certs_->folder) /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder_);
        target_ = std::make_unique<DownloadTarget>(folder_.string());
        // The test authority is trusted only through this option; DownloadTrust clears it and
        // expects the download to be refused.
        options_.test_ca_file = certs_->ca_file;
        // Short limits bound a hung connection; the failure table cuts the idle limit further, to
        // one second.
        options_.connect_timeout_seconds = 5;
        options_.idle_timeout_seconds = 5;
    }

    // Returns nullopt on success, otherwise the error text.
    std::optional<std::string> fetch(const std::string& url) {
        return download_with_progress(
            url, *target_,
            [this](const DownloadProgress& p) {
                events_.push_back(progress_payload(p).dump());
                // Permissions are sampled only after the target reports its file created, since
                // before that there is nothing to stat.
                if (target_->created()) {
                    struct stat st {};
                    if (::stat(target_->path().c_str(), &st) == 0)
                        modes_.push_back(st.st_mode & 07777);
                }
            },
            options_);
    }

    std::string downloaded_file() const {
        std::ifstream in(target_->path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static lumora::testing::TestCertificates* certs_;
    std::unique_ptr<LocalServer> server_;
    std::filesystem::path folder_;
    std::unique_ptr<DownloadTarget> target_;
    DownloadOptions options_;
    std::vector<std::string> events_;
    std::vector<unsigned> modes_;
};

lumora::testing::TestCertificates* Download::certs_ = nullptr;

// The 600000-byte image gives a start event at 0, one at each 256 KiB step below the total (262144
// and 524288) and a final one at 600000. Every sampled mode must be 0600 and the enclosing folder
// 0700.
TEST_F(Download, WritesTheWholeImageToAPrivateFileAndReportsProgress) {
    EXPECT_EQ(fetch(server_->base() + "/image"), std::nullopt);
    EXPECT_EQ(downloaded_file(), server_->body());
    ASSERT_GE(events_.size(), 3U);
    EXPECT_EQ(events_.front(), R"({"downloaded":0,"total":600000})");
    EXPECT_EQ(events_.back(), R"({"downloaded":600000,"total":600000})");
    EXPECT_EQ(events_.size(), 4U) << "one at the start, two steps of 256 KiB, one at the end";
    for (const unsigned mode : modes_) EXPECT_EQ(mode, 0600U);
    struct stat folder {};
    ASSERT_EQ(::stat(std::filesystem::path(target_->path()).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700U);
}

// /to-https redirects to another HTTPS address, which is followed to the same body.
TEST_F(Download, FollowsAnHttpsRedirect) {
    EXPECT_EQ(fetch(server_->base() + "/to-https"), std::nullopt);
    EXPECT_EQ(downloaded_file(), server_->body());
}

// Without a declared length the total is reported as 0 in every event and no closing event is
// added, so only the start and step events appear.
TEST_F(Download, WithoutADeclaredLengthReportsEveryStepButNoEnd) {
    EXPECT_EQ(fetch(server_->base() + "/unsized"), std::nullopt);
    EXPECT_EQ(downloaded_file(), server_->body());
    ASSERT_EQ(events_.size(), 3U);
    EXPECT_EQ(events_[0], R"({"downloaded":0,"total":0})");
    for (const auto& e : events_) EXPECT_THAT(e, HasSubstr(R"("total":0})"));
}

// Destroying the DownloadTarget deletes the downloaded file and the folder made for it.
TEST_F(Download, RemovesItsFileAndFolderWhenDropped) {
    ASSERT_EQ(fetch(server_->base() + "/image"), std::nullopt);
    const std::string path = target_->path();
    target_.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
}

struct FailureCase {
    std::string name;
    std::string path;  // appended to the server's address
    std::string message_start;
    std::string cause;  // part of the client's own description of why
    // False when the download fails before any body is written, so no file should exist.
    bool file_created;
};

class DownloadFailure : public Download, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailure, FailsWithItsMessage) {
    // Makes the stalled case fail after about a second of silence.
    options_.idle_timeout_seconds = 1;
    const auto error = fetch(server_->base() + GetParam().path);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, StartsWith(GetParam().message_start));
    EXPECT_THAT(*error, HasSubstr(GetParam().cause));
    EXPECT_EQ(target_->created(), GetParam().file_created);
}

// A 404 fails before any file is made, and so does a redirect to plain http, whose client reason
// names the scheme. A body cut short or one that stalls fails after the file exists.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadFailure,
    ::testing::Values(
        FailureCase{"missing", "/nothing-here", "下载失败: HTTP 404 Not Found", "", false},
        FailureCase{"truncated", "/truncated", "下载中断: ", "bytes remaining", true},
        // Bounded by the shortened idle time, not by the server.
        FailureCase{"stalled", "/stalled", "下载中断: ", "too slow", true},
        FailureCase{"redirect_to_http", "/to-http", "下载请求失败: ", "\"http\"", false}),
    [](const auto& info) { return info.param.name; });

// The 404 message ends with the reason phrase, and no progress is reported because no body was
// accepted.
TEST_F(Download, TheMissingAnswerIsExactlyStatusAndReason) {
    EXPECT_EQ(fetch(server_->base() + "/nothing-here"), "下载失败: HTTP 404 Not Found");
    EXPECT_TRUE(events_.empty());
}

// The parameter says whether the certificate variables are set during the fetch.
class DownloadTrust : public Download, public ::testing::WithParamInterface<bool> {};

// The test authority is known only through the parameter; the variables
// that point OpenSSL's and curl's tools at other anchors change nothing.
TEST_P(DownloadTrust, RefusesAServerTheSystemDoesNotTrust) {
    // With the option cleared only system trust applies, and the test authority is not part of it.
    options_.test_ca_file.clear();
    const bool with_variables = GetParam();
    if (with_variables) {
        ::setenv("SSL_CERT_FILE", certs_->ca_file.c_str(), 1);
        ::setenv("SSL_CERT_DIR", certs_->folder.c_str(), 1);
        ::setenv("CURL_CA_BUNDLE", certs_->ca_file.c_str(), 1);
    }
    const auto error = fetch(server_->base() + "/image");
    // The variables are cleared before any assertion, since a failing ASSERT returns early and
    // would leave them set for later tests.
    for (const char* name : {"SSL_CERT_FILE", "SSL_CERT_DIR", "CURL_CA_BUNDLE"}) ::unsetenv(name);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, StartsWith("下载请求失败: "));
    EXPECT_THAT(*error, HasSubstr("certificate"));
    EXPECT_FALSE(target_->created());
}

INSTANTIATE_TEST_SUITE_P(Table, DownloadTrust, ::testing::Bool());

class DownloadAddress : public Download, public ::testing::WithParamInterface<std::string> {};

TEST_P(DownloadAddress, IsRefusedBeforeAnyRequest) {
    const std::string url = GetParam() + server_->base().substr(8) + "/image";
    EXPECT_EQ(fetch(url), "非法下载地址");
    EXPECT_EQ(server_->requests(), 0);
    EXPECT_FALSE(target_->created());
    EXPECT_TRUE(events_.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DownloadAddress,
                         ::testing::Values("http://", "HTTPS://", "Https://", "https:/", "ftp://",
                                           " https://"));

}  // namespace
}  // namespace lumora::update
