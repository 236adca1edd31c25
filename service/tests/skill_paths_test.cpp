// The skills editor's plain paths over real HTTP: assets come back with the
// type their bytes show and only pictures inline, imports store their
// binary files as assets, and a draft only ever comes from a provider.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "admin_orders_fixture.hpp"
#include "ai_fake_providers.hpp"
#include "shop/ai_caller.hpp"
#include "shop/ai_providers.hpp"
#include "shop/skills.hpp"
#include "shop/skills_procedures.hpp"
#include "shop/support_runtime.hpp"
#include "zip_builder.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\x01');

class SkillPathsTest : public AdminOrdersTest {
protected:
    SkillPathsTest() {
        shop::register_skill_procedures(shop_.router(), shop_.runtime_ptr());
        support_->ai = std::make_shared<shop::AiCaller>(shop_.store(), shop::curl_chat_client(),
                                                        [this] { return shop_.now(); });
        service_ = std::make_unique<RunningService>(shop_.store(), shop_.router(),
                                                    shop_.runtime_ptr(), false, support_);
        slug_ = wire::to_json(staff_call("prompts.upsertSkill",
                                         input_object({{"name", wire::Value("Notes")},
                                                       {"description", wire::Value("d")},
                                                       {"instructions", wire::Value("Body")}})))
                    .at("slug");
    }

    Reply raw_post(const std::string& path, const std::string& bytes) {
        const httplib::Result result = service_->client().Post(
            path, {{"Authorization", "Bearer " + token_}}, bytes, "application/octet-stream");
        EXPECT_TRUE(result);
        return result ? Reply{result->status, json::parse(result->body, nullptr, false)} : Reply{};
    }
    Reply upload(const std::string& path, const std::string& bytes) {
        return raw_post("/api/admin/skill-asset?slug=" + slug_ + "&path=" + path, bytes);
    }
    // Read as the console's <img> does: without a staff token.
    httplib::Result fetch(const std::string& url) { return service_->client().Get(url); }

    FakeProviders fake_;
    std::shared_ptr<shop::SupportRuntime> support_ = std::make_shared<shop::SupportRuntime>();
    std::string slug_;
};

TEST_F(SkillPathsTest, PicturesAreServedInlineAndEverythingElseAsAnAttachment) {
    const Reply picture = upload("img%2Flogo.png", kPng);
    ASSERT_EQ(picture.status, 200) << picture.body;
    EXPECT_EQ(picture.body["mime"], "image/png");
    EXPECT_EQ(picture.body["size"], kPng.size());
    const httplib::Result image = fetch(picture.body["url"]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->body, kPng);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(image->get_header_value("Content-Disposition"), "inline");
    EXPECT_EQ(image->get_header_value("X-Content-Type-Options"), "nosniff");

    // Named .png, but the bytes are a page with a script.
    const std::string page = "<html><script>alert(1)</script></html>";
    const Reply disguised = upload("evil.png", page);
    ASSERT_EQ(disguised.status, 200);
    EXPECT_EQ(disguised.body["mime"], "text/plain");
    const httplib::Result download = fetch(disguised.body["url"]);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(download->get_header_value("Content-Disposition"),
              "attachment; filename=\"evil.png\"");
    EXPECT_EQ(download->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(download->get_header_value("Content-Security-Policy"), "default-src 'none'; sandbox");

    EXPECT_EQ(fetch(std::string(shop::kSkillAssetPath) + std::string(32, '0'))->status, 404);
}

TEST_F(SkillPathsTest, AnUploadNeedsAKnownSkillAndAUsablePath) {
    EXPECT_EQ(raw_post("/api/admin/skill-asset?slug=nope&path=a.png", kPng).status, 404);
    EXPECT_EQ(upload("%20.%2F", kPng).status, 400);
    EXPECT_EQ(upload("SKILL.md", kPng).status, 400);
}

TEST_F(SkillPathsTest, AZipImportStoresItsBinaryFilesAsAssets) {
    const Reply reply = raw_post("/api/admin/skill-import-zip",
                                 build_zip({{"pack/SKILL.md", kSkillText}, {"pack/a.png", kPng}}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body["name"], "Release notes");
    ASSERT_EQ(reply.body["files"].size(), 2U);
    EXPECT_EQ(reply.body["files"][0],
              json({{"path", "SKILL.md"}, {"type", "text"}, {"content", kSkillText}}));
    const json& png = reply.body["files"][1];
    EXPECT_EQ(png["type"], "binary");
    EXPECT_EQ(png["mime"], "image/png");
    EXPECT_EQ(fetch(png["url"])->body, kPng);

    // The reply can be stored as it stands.
    const json stored = wire::to_json(staff_call(
        "prompts.upsertSkill",
        wire::from_json(
            {{"name", "Release notes"}, {"description", ""}, {"files", reply.body["files"]}})));
    const json detail =
        wire::to_json(staff_call("prompts.getSkill", wire::from_json({{"slug", stored["slug"]}})));
    EXPECT_EQ(detail["files"][1]["url"], png["url"]);

    const Reply bad = raw_post("/api/admin/skill-import-zip", build_zip({{"../SKILL.md", "x"}}));
    EXPECT_EQ(bad.status, 400);
    EXPECT_TRUE(bad.body["error"].is_string());
}

TEST_F(SkillPathsTest, AUrlImportRefusesLoopbackInTheService) {
    const Reply reply =
        post("/api/admin/skill-import-url", {{"url", "http://127.0.0.1:1/SKILL.md"}}, {}, token_);
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(reply.body["error"].is_string());
}

TEST_F(SkillPathsTest, ADraftComesOnlyFromAProvider) {
    const Reply none = post("/api/admin/skill-draft", {{"description", "写发布说明"}}, {}, token_);
    EXPECT_EQ(none.status, 503);
    EXPECT_EQ(none.body, json({{"error", "没有可用的 AI 服务"}}));

    const wire::Value provider =
        input_object({{"name", wire::Value("Fake")},
                      {"baseURL", wire::Value(fake_.base(FakeProviders::Ok))},
                      {"models", wire::Value::array({"m"})},
                      {"format", wire::Value("openai")},
                      {"currency", wire::Value("¥")},
                      {"priority", wire::Value(1)},
                      {"apiKey", wire::Value("sk-test")}});
    db([&](store::Database& d) { shop::add_provider(d, rpc::InputReader(provider), 0); });
    const Reply drafted =
        post("/api/admin/skill-draft", {{"description", "写发布说明"}}, {}, token_);
    EXPECT_EQ(drafted.status, 200);
    EXPECT_EQ(drafted.body, json({{"skillMd", kFakeAnswer}}));
    EXPECT_NE(fake_.last_body().dump().find("写发布说明"), std::string::npos);
}

}  // namespace
}  // namespace lumora::testing
