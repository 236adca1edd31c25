// Pictures in the chat: only real PNG, JPEG, GIF and WebP bytes are taken,
// up to 5 MiB, for a live session; they are served back as what they are;
// and a message may only show a picture of its own session.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "raw_http.hpp"
#include "running_service.hpp"
#include "shop/uploads.hpp"
#include "support_fixture.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

using namespace std::string_literals;

// The signature, then filler up to `size` bytes.
std::string picture(std::string signature, std::size_t size = 64) {
    // Pads with 0x01 bytes up to size; a size below the signature's length leaves the signature
    // unchanged.
    signature.resize(std::max(size, signature.size()), '\x01');
    return signature;
}

// The s suffix, also used for the JPEG, WebP and RIFF signatures below, keeps embedded NUL bytes,
// which a plain char-pointer literal would cut off.
const std::string kPng = "\x89PNG\r\n\x1a\n"s;

// This fixture starts one service per test (fourth argument false) and uses it for uploads and
// file requests.
class SupportUploadTest : public SupportTest {
protected:
    SupportUploadTest()
        : service_(shop_.store(), shop_.router(), shop_.runtime_ptr(), false, support_) {}

    // Posts the raw bytes with the claimed Content-Type. The session id is URL-encoded into the
    // query, so even an empty id reaches the service as given.
    httplib::Result upload(const std::string& session_id, const std::string& bytes,
                           const std::string& type = "image/png",
                           const httplib::Headers& headers = {}) {
        return service_.client().Post(
            "/api/support/upload?sessionId=" + url_encode_component(session_id), headers, bytes,
            type);
    }

    // The URL a successful upload answers.
    std::string uploaded(const std::string& session_id, const std::string& bytes) {
        // A failed upload is recorded as a test failure and answered with an empty string, which
        // callers check with empty().
        const httplib::Result result = upload(session_id, bytes);
        EXPECT_TRUE(result && result->status == 200) << (result ? result->body : "no answer");
        return result ? nlohmann::json::parse(result->body).at("url").get<std::string>() : "";
    }

    // Sends a message with empty content and the given imageUrl, and answers the refusal code,
    // which is empty when the message is accepted.
    std::string send_picture(const std::string& id, const std::string& url) {
        return refusal("sendMessage", session_input(id, {{"content", wire::Value("")},
                                                         {"imageUrl", wire::Value(url)}}))
            .code;
    }

    // Base classes are constructed before members, so shop_ and support_ already exist when this
    // service is built in the initializer list.
    RunningService service_;
};

// One upload row: the bytes, the type claimed on upload, the expected status, and the Content-Type
// an accepted file is served with.
struct PictureCase {
    const char* name;
    std::string bytes;
    std::string claimed_type;
    int status;
    std::string served_type;  // for accepted pictures
};

class SupportPictures : public SupportUploadTest,
                        public ::testing::WithParamInterface<PictureCase> {};

// An upload's type comes from its bytes alone. An accepted one gets a URL with a 32-character
// lower-case alphanumeric name and an extension for the detected type. It is served back byte for
// byte with that type, nosniff, inline and private caching. A refused one gets a JSON error.
TEST_P(SupportPictures, AreJudgedByTheirBytesAlone) {
    const PictureCase& c = GetParam();
    const std::string id = new_session();
    const httplib::Result result = upload(id, c.bytes, c.claimed_type);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, c.status) << result->body;
    const nlohmann::json answer = nlohmann::json::parse(result->body);
    if (c.status != 200) {
        EXPECT_TRUE(answer.contains("error"));
        return;
    }
    const std::string url = answer.at("url").get<std::string>();
    // Strips the six-character "image/" prefix, so "image/webp" gives "webp"; JPEG is the
    // exception and uses "jpg".
    const std::string extension = c.served_type == "image/jpeg" ? "jpg" : c.served_type.substr(6);
    EXPECT_TRUE(std::regex_match(url, std::regex("/api/support/files/[0-9a-z]{32}\\." + extension)))
        << url;
    const httplib::Result served = service_.client().Get(url);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, c.bytes);
    EXPECT_EQ(served->get_header_value("Content-Type"), c.served_type);
    EXPECT_EQ(served->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(served->get_header_value("Content-Disposition"), "inline");
    EXPECT_NE(served->get_header_value("Cache-Control").find("private"), std::string::npos);
}

// PngSentAsJpeg shows that the claimed type is ignored, and JustTheSignature that the signature
// alone is enough. The SVG, HTML, plain text, empty, truncated and non-WebP RIFF rows are all
// refused with 415.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportPictures,
    ::testing::Values(
        PictureCase{"Png", picture(kPng), "image/png", 200, "image/png"},
        PictureCase{"Jpeg", picture("\xff\xd8\xff\xe0"s), "image/jpeg", 200, "image/jpeg"},
        PictureCase{"Gif87", picture("GIF87a"), "image/gif", 200, "image/gif"},
        PictureCase{"Gif89", picture("GIF89a"), "image/gif", 200, "image/gif"},
        PictureCase{"WebP", picture("RIFF\x24\0\0\0WEBPVP8 "s), "image/webp", 200, "image/webp"},
        PictureCase{"PngSentAsJpeg", picture(kPng), "image/jpeg", 200, "image/png"},
        PictureCase{"JustTheSignature", kPng, "image/png", 200, "image/png"},
        PictureCase{"Svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>1</script></svg>",
                    "image/svg+xml", 415, ""},
        PictureCase{"HtmlCalledPng", "<!doctype html><script>alert(1)</script>", "image/png", 415,
                    ""},
        PictureCase{"PlainText", "hello", "text/plain", 415, ""},
        PictureCase{"Empty", "", "image/png", 415, ""},
        PictureCase{"TruncatedPng", kPng.substr(0, 5), "image/png", 415, ""},
        PictureCase{"RiffButNotWebP", picture("RIFF\x24\0\0\0WAVEfmt "s), "image/webp", 415, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An upload of exactly shop::kMaxUploadBytes is accepted. One announcing a single byte more is
// refused with 413 on its Content-Length alone.
TEST_F(SupportUploadTest, FiveMebibytesAreTakenAndOneByteMoreIsRefusedUnread) {
    const std::string id = new_session();
    EXPECT_FALSE(uploaded(id, picture(kPng, shop::kMaxUploadBytes)).empty());

    // Announced and never sent: the refusal cannot have waited for the body.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A raw connection lets the request declare a length and then send no body at all.
    RawConnection connection(service_.port(), deadline);
    ASSERT_TRUE(connection.send(
        "POST /api/support/upload?sessionId=" + id + " HTTP/1.1\r\nHost: 127.0.0.1:" +
            std::to_string(service_.port()) + "\r\nContent-Type: image/png\r\nContent-Length: " +
            std::to_string(shop::kMaxUploadBytes + 1) + "\r\n\r\n",
        deadline));
    // Getting any answer before the deadline shows the service judged the request by its header
    // alone.
    const std::optional<RawConnection::Answer> answer = connection.read_answer(deadline);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
}

// A closed session, an id that was never issued and an empty id are all answered 404.
TEST_F(SupportUploadTest, OnlyALiveSessionTakesPictures) {
    const std::string closed = new_session();
    close_session(closed);
    for (const std::string& id : {closed, std::string("no-such-session"), std::string()}) {
        const httplib::Result result = upload(id, picture(kPng));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404) << '"' << id << '"';
    }
}

// Only the exact name an upload returned is served. A made-up 32-character name, the real name
// with another extension, a short name or an extra trailing character all get 404.
TEST_F(SupportUploadTest, OnlyNamesTheServiceMadeAreServed) {
    const std::string url = uploaded(new_session(), picture(kPng));
    const std::string name = url.substr(url.rfind('/') + 1);
    for (const std::string& path :
         {"/api/support/files/" + std::string(32, 'a') + ".png",
          "/api/support/files/" + name.substr(0, 32) + ".svg",
          "/api/support/files/" + name.substr(0, 32) + ".gif",
          std::string("/api/support/files/x.png"), "/api/support/files/" + name + "x"}) {
        const httplib::Result result = service_.client().Get(path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404) << path;
    }
}

// imageUrl must be exactly the path an upload returned for the same session. Another session's
// file, an outside URL, an absolute URL to this service, or the path with a query added are all
// refused. The exact own path is accepted even with empty content.
TEST_F(SupportUploadTest, AMessageShowsOnlyAPictureOfItsOwnSession) {
    const std::string mine = new_session();
    const std::string theirs = new_session();
    const std::string own = uploaded(mine, picture(kPng));
    const std::string foreign = uploaded(theirs, picture(kPng));

    EXPECT_EQ(send_picture(mine, foreign), "BAD_REQUEST");
    EXPECT_EQ(send_picture(mine, "https://example.com/cat.png"), "BAD_REQUEST");
    EXPECT_EQ(send_picture(mine, "http://127.0.0.1:" + std::to_string(service_.port()) + own),
              "BAD_REQUEST");
    EXPECT_EQ(send_picture(mine, own + "?x"), "BAD_REQUEST");
    EXPECT_EQ(send_picture(mine, own), "") << "a picture alone is a message";

    const wire::Value polled = poll(mine);
    ASSERT_EQ(polled.find("messages")->items().size(), 1U);
    const wire::Value& message = polled.find("messages")->items()[0];
    EXPECT_EQ(message.find("imageUrl")->as_text(), own);
    EXPECT_EQ(message.find("content")->as_text(), "");
}

// A preflight from the app's origin answers 204, echoes that origin and allows content-type. A
// POST from the same origin succeeds with the origin echoed, and any other origin gets 403.
TEST_F(SupportUploadTest, TheAppMayUploadAcrossOriginsAndOthersMayNot) {
    const std::string id = new_session();
    const httplib::Result preflight =
        service_.client().Options("/api/support/upload?sessionId=" + id,
                                  {{"Origin", "lumora://app"},
                                   {"Access-Control-Request-Method", "POST"},
                                   {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "lumora://app");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("content-type"),
              std::string::npos);

    const httplib::Result app =
        upload(id, picture(kPng), "image/png", {{"Origin", "lumora://app"}});
    ASSERT_TRUE(app);
    EXPECT_EQ(app->status, 200);
    EXPECT_EQ(app->get_header_value("Access-Control-Allow-Origin"), "lumora://app");

    const httplib::Result foreign =
        upload(id, picture(kPng), "image/png", {{"Origin", "http://evil.example"}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
}

}  // namespace
}  // namespace lumora::testing
