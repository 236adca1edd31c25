// The product editor's plain paths over real HTTP: picture upload judged by
// its bytes, keywords, the key-delivery tool and the title back-fill.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "product_console_fixture.hpp"
#include "running_service.hpp"
#include "shop/uploads.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// Like Reply, but also keeps the response headers, which the upload test reads.
struct Answer {
    int status = 0;
    json body;
    httplib::Headers headers;
};

// Runs the HTTP service over the product console fixture's store, router and runtime, so requests
// reach the same data as db and staff_call.
class ProductPaths : public ProductConsoleTest {
protected:
    ProductPaths()
        : service_(std::make_unique<RunningService>(shop_.store(), shop_.router(),
                                                    shop_.runtime_ptr(), false)) {}

    // Posts a raw body with the given content type, adding the staff token unless signed_in is
    // false. A body that is not JSON parses to a discarded value instead of throwing.
    Answer send(const std::string& path, const std::string& body, const std::string& type,
                bool signed_in = true) {
        httplib::Headers headers;
        if (signed_in) {
            headers.emplace("Authorization", "Bearer " + token_);
        }
        const httplib::Result result = service_->client().Post(path, headers, body, type);
        EXPECT_TRUE(result);
        if (!result) {
            return {};
        }
        return {result->status, json::parse(result->body, nullptr, false), result->headers};
    }

    Answer post_json(const std::string& path, const json& body) {
        return send(path, body.dump(), "application/json");
    }

    // The file name travels in the query string, and the body is the raw bytes.
    Answer upload(const std::string& bytes, const std::string& filename = "a.png") {
        return send("/api/admin/images/upload?filename=" + filename, bytes,
                    "application/octet-stream");
    }

    std::unique_ptr<RunningService> service_;
};

struct Picture {
    const char* name;
    std::string bytes;
    const char* mime;
};

void PrintTo(const Picture& p, std::ostream* os) { *os << p.name; }

class PictureUpload : public ProductPaths, public ::testing::WithParamInterface<Picture> {};

// Even with an encoded "../" in the name, the stored URL is 32 lowercase letters or digits plus an
// extension. The picture is served back unchanged, with the type taken from its bytes.
TEST_P(PictureUpload, StoresUnderItsOwnNameAndServesWithNosniff) {
    const Picture& p = GetParam();
    // The file name is a hint only: it never reaches the stored name.
    const Answer answer = upload(p.bytes, "..%2F..%2Fx.png");
    ASSERT_EQ(answer.status, 200) << answer.body;
    const std::string url = answer.body["url"];
    EXPECT_TRUE(std::regex_match(url, std::regex("/api/support/files/[0-9a-z]{32}\\.[a-z]+")))
        << url;
    const httplib::Result served = service_->client().Get(url);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, p.bytes);
    EXPECT_EQ(served->get_header_value("Content-Type"), p.mime);
    EXPECT_EQ(served->get_header_value("X-Content-Type-Options"), "nosniff");
}

// Each case begins with its format's leading bytes, followed by filler. The explicit lengths keep
// the embedded zero bytes in the WebP case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PictureUpload,
    ::testing::Values(Picture{"Png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", "image/png"},
                      Picture{"Jpeg", "\xff\xd8\xff\xe0jpeg body", "image/jpeg"},
                      Picture{"Gif", "GIF89a gif body", "image/gif"},
                      Picture{"Webp", std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "image/webp"}),
    [](const auto& info) { return std::string(info.param.name); });

// SVG, HTML and plain text are refused with 415 despite the .png name. An upload one byte over
// kMaxUploadBytes is refused with 413 even though it starts like a PNG. The uploads table stays
// empty after all of them.
TEST_F(ProductPaths, RefusesWhatIsNotAPictureAndWhatIsTooLarge) {
    for (const std::string& bytes :
         {std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><script/></svg>"),
          std::string("<!doctype html><script>alert(1)</script>"),
          std::string("just text in a file named like a picture")}) {
        EXPECT_EQ(upload(bytes, "photo.png").status, 415) << bytes;
    }
    // The zero bytes are overwritten only in the first 8, so the picture check passes and size
    // alone triggers the refusal.
    std::string big(shop::kMaxUploadBytes + 1, '\0');
    big.replace(0, 8, "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(upload(big).status, 413);
    const std::int64_t stored = db([](store::Database& d) {
        store::Statement q = d.prepare("SELECT COUNT(*) FROM uploads");
        q.step();
        return q.column_int(0);
    });
    EXPECT_EQ(stored, 0);
}

TEST_F(ProductPaths, UploadedPicturesServeAsProductImages) {
    const Answer answer = upload(std::string("\x89PNG\r\n\x1a\n", 8) + "x");
    wire::Value product =
        input_object({{"title", wire::Value("带图商品")},
                      {"price", wire::Value(1)},
                      {"origin_price", wire::Value(2)},
                      {"image", wire::Value(answer.body["url"].get<std::string>())},
                      {"content", wire::Value("说明")},
                      {"keywords", wire::Value("[]")}});
    // An empty refusal means products.create accepted the uploaded URL as the product image.
    EXPECT_EQ(staff_refusal("products.create", product), "");
}

TEST_F(ProductPaths, KeywordsComeFromTheTextInBothLanguages) {
    const Answer answer = post_json(
        "/api/admin/keywords",
        {{"title", "Telegram 美国 +1 新号"}, {"content", "附 session 文件，已开二步验证"}});
    ASSERT_EQ(answer.status, 200);
    const std::set<std::string> words = answer.body["keywords"];
    // Comparing the set size with the list size shows no keyword appears twice.
    EXPECT_EQ(words.size(), answer.body["keywords"].size()) << "no repeats";
    for (const char* expected : {"电报", "Telegram", "新号", "fresh account", "美国", "2FA"}) {
        EXPECT_TRUE(words.contains(expected)) << expected;
    }
    const Answer many = post_json(
        "/api/admin/keywords",
        {{"title", "Instagram Twitter TikTok Facebook 老号 新号 会员 批量 邮箱 粉丝 账号"}});
    // A title naming many terms yields exactly 12 keywords. A blank title is refused with 400.
    EXPECT_EQ(many.body["keywords"].size(), 12U);
    EXPECT_EQ(post_json("/api/admin/keywords", {{"title", "  "}}).status, 400);
}

// Product 5 gets two content segments, and s2 holds the delivery format under a "## " heading. The
// Aged subcategory carries an override for s2.
TEST_F(ProductPaths, TheKeyDeliveryToolPlansAndWritesPerSubcategory) {
    db([](store::Database& d) {
        d.execute(
            "UPDATE products SET supplier_category = 'instagram', content_segments ="
            " '[{\"id\":\"s1\",\"zh\":\"简介\",\"en\":\"About\"},"
            "{\"id\":\"s2\",\"zh\":\"## 交付格式\\n账号----密码\",\"en\":\"Format\"}]'"
            " WHERE id = 5");
        d.execute("UPDATE subcategories SET content_override = '{\"s2\":{}}' WHERE code = 'Aged'");
    });
    const Answer plan =
        post_json("/api/admin/subcategory-kami", {{"mode", "plan"}, {"productId", 5}});
    ASSERT_EQ(plan.status, 200) << plan.body;
    EXPECT_EQ(plan.body["formatSegId"], "s2");
    // The label is the heading text: "## 交付格式\n账号----密码" gives 交付格式.
    EXPECT_EQ(plan.body["formatSegLabel"], "交付格式");
    ASSERT_EQ(plan.body["subcategories"].size(), 3U);
    EXPECT_EQ(plan.body["subcategories"][0]["code"], "Fresh");
    EXPECT_TRUE(plan.body["subcategories"][0]["existingOverrideRaw"].is_null());
    // Only the second subcategory returns the raw override text set on Aged. The first, Fresh, has
    // none and returns null.
    EXPECT_EQ(plan.body["subcategories"][1]["existingOverrideRaw"], "{\"s2\":{}}");

    const Answer fresh = post_json("/api/admin/subcategory-kami",
                                   {{"mode", "extract"}, {"productId", 5}, {"code", "Fresh"}});
    EXPECT_EQ(fresh.body["skip"], false);
    EXPECT_NE(fresh.body["zh"].get<std::string>().find("美国款"), std::string::npos);
    EXPECT_NE(fresh.body["en"].get<std::string>().find("US item"), std::string::npos);
    const Answer old = post_json("/api/admin/subcategory-kami",
                                 {{"mode", "extract"}, {"productId", 5}, {"code", "Old"}});
    // Extracting for Old is skipped, and a reason is always given.
    EXPECT_EQ(old.body["skip"], true);
    EXPECT_FALSE(old.body["reason"].get<std::string>().empty());
    EXPECT_EQ(
        post_json("/api/admin/subcategory-kami", {{"mode", "plan"}, {"productId", 999}}).status,
        404);
    // An unknown product gives 404, and an unknown mode gives 400.
    EXPECT_EQ(
        post_json("/api/admin/subcategory-kami", {{"mode", "guess"}, {"productId", 5}}).status,
        400);
}

// Of the two partner products, only the one with a NULL English title needs back-filling.
TEST_F(ProductPaths, TitleBackFillSaysPlainlyThatNoTranslatorIsConfigured) {
    db([](store::Database& d) {
        d.execute(
            "INSERT INTO partner_products (title, title_en, min_price_cents) VALUES"
            " ('无英文标题', NULL, 100), ('有英文', 'Has English', 100)");
    });
    const Answer answer = send("/api/accsmarket/translate-titles?target=en", "", "text/plain");
    EXPECT_EQ(answer.status, 503);
    // With no translator, the reply is 503 and nothing is translated. The one untitled row is
    // reported as remaining.
    EXPECT_EQ(
        answer.body,
        json({{"translated", 0}, {"remaining", 1}, {"done", false}, {"error", "翻译服务未配置"}}));
    // A target other than en is refused with 400.
    EXPECT_EQ(send("/api/accsmarket/translate-titles?target=fr", "", "text/plain").status, 400);
}

}  // namespace
}  // namespace lumora::testing
