// The catalogue panel's plain paths over HTTP: the grouping plan, the
// stand-in translator and its "not configured" answer, the disabled image
// translation and the supplier's category tree with and without --demo.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue_admin_fixture.hpp"
#include "running_service.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// Stays at status 0 with a null body when the request gets no response.
struct Answer {
    int status = 0;
    json body;
};

class CatalogueAdminPaths : public CatalogueAdminTest {
protected:
    // Starts a RunningService over the shop's store, router and runtime. The demo flag decides
    // whether the translator and the supplier tree answer.
    void serve(bool demo) {
        service_ = std::make_unique<RunningService>(shop_.store(), shop_.router(),
                                                    shop_.runtime_ptr(), demo);
    }

    // Parsing with exceptions off turns a non-JSON body into a discarded value instead of
    // throwing. EXPECT_TRUE records a failed request without stopping the test.
    Answer post(const std::string& path, const json& body) {
        const httplib::Result result = service_->client().Post(
            path, {{"Authorization", "Bearer " + token_}}, body.dump(), "application/json");
        EXPECT_TRUE(result);
        return result ? Answer{result->status, json::parse(result->body, nullptr, false)}
                      : Answer{};
    }

    // Fetches the supplier's category tree with the same bearer token as post.
    Answer tree() {
        const httplib::Result result = service_->client().Get(
            "/api/buyaccs/categories", {{"Authorization", "Bearer " + token_}});
        EXPECT_TRUE(result);
        return result ? Answer{result->status, json::parse(result->body, nullptr, false)}
                      : Answer{};
    }

    std::unique_ptr<RunningService> service_;
};

struct Translation {
    const char* name;
    const char* text;
    const char* target;
    const char* translated;
};

class StandInTranslator : public CatalogueAdminPaths,
                          public ::testing::WithParamInterface<Translation> {};

// In demo runs, translate answers 200 with only a "translated" field. The cases show glossary
// terms replaced in place, mixed text kept with its punctuation adjusted, ja and ko targets, and
// text with no glossary term returned unchanged.
TEST_P(StandInTranslator, AnswersFromTheGlossaryAndPassesTheRestThrough) {
    serve(true);
    const Answer answer =
        post("/api/admin/translate", {{"text", GetParam().text}, {"target", GetParam().target}});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, json({{"translated", GetParam().translated}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, StandInTranslator,
                         ::testing::Values(Translation{"Terms", "老号账号自动发货", "en",
                                                       "aged account account automatic delivery"},
                                           Translation{"MixedText", "Telegram新号，格式说明", "en",
                                                       "Telegram new account, format notes"},
                                           Translation{"Japanese", "会员账号", "ja",
                                                       "プレミアムアカウント"},
                                           Translation{"Korean", "发货", "ko", "발송"},
                                           Translation{"Unknown", "你好", "en", "你好"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without demo, translate answers 503 with a fixed error body, and image translation answers 400
// with code "disabled". Status and body are checked on two separate requests.
TEST_F(CatalogueAdminPaths, TranslationWithoutAProviderSaysSoAndImagesAreDisabled) {
    serve(false);
    EXPECT_EQ(post("/api/admin/translate", {{"text", "账号"}, {"target", "en"}}).status, 503);
    EXPECT_EQ(post("/api/admin/translate", {{"text", "账号"}, {"target", "en"}}).body,
              json({{"error", "翻译服务未配置"}}));
    const Answer image =
        post("/api/admin/translate-image", {{"url", "https://x/a.png"}, {"target", "en"}});
    EXPECT_EQ(image.status, 400);
    EXPECT_EQ(image.body, json({{"code", "disabled"}, {"error", "图片翻译未启用"}}));
}

// Whitespace-only text and a target outside those accepted (here "fr") are both refused with 400,
// even in a demo run.
TEST_F(CatalogueAdminPaths, TranslationRefusesAnEmptyTextOrAnUnknownTarget) {
    serve(true);
    EXPECT_EQ(post("/api/admin/translate", {{"text", "  "}, {"target", "en"}}).status, 400);
    EXPECT_EQ(post("/api/admin/translate", {{"text", "账号"}, {"target", "fr"}}).status, 400);
}

// A non-demo run answers only {"configured": false}. The first service is released before the demo
// one starts. In demo the tree has at least ten categories, the first is Telegram (id 19) with
// three subcategories, and exactly one category has none.
TEST_F(CatalogueAdminPaths, TheSupplierTreeExistsOnlyInDemoRuns) {
    serve(false);
    EXPECT_EQ(tree().body, json({{"configured", false}}));
    service_.reset();
    serve(true);
    const Answer answer = tree();
    EXPECT_EQ(answer.body["configured"], true);
    const json& categories = answer.body["categories"];
    EXPECT_GE(categories.size(), 10U);
    EXPECT_EQ(categories[0], json::parse(R"({"id":19,"name":"Telegram","alias":"tg","subcategories":
        [{"id":1,"name":"Fresh"},{"id":2,"name":"Aged"},{"id":3,"name":"Premium"}]})"));
    int without = 0;
    for (const json& c : categories) {
        without += c["subcategories"].empty() ? 1 : 0;
    }
    EXPECT_EQ(without, 1);
}

// kTgFresh covers items 201, 202 and 204 under type 10. Grouping by the word that differs in their
// titles puts 204 alone and 201 with 202, with groups listed by code. Once attrs are set, the
// shared format value pairs 201 with 204 in the second group, so attributes decide over titles.
TEST_F(CatalogueAdminPaths, ThePlanGroupsItemsByTheirDistinguishingWord) {
    serve(false);
    const Answer plan = post("/api/admin/categories/plan-structure", {{"subcategoryId", kTgFresh}});
    EXPECT_EQ(plan.status, 200);
    EXPECT_EQ(plan.body, json::parse(R"({"groups":[
        {"code":"uk","labelZh":"uk","labelEn":"uk","externalIds":[204],"count":1,"sampleTitles":["英国新号"]},
        {"code":"us","labelZh":"us","labelEn":"us","externalIds":[201,202],"count":2,
         "sampleTitles":["美国新号","美国新号 B"]}]})"));
    // Attributes win over titles when they tell the items apart.
    db([](store::Database& d) {
        d.execute(
            "UPDATE product_variants SET attrs = '{\"format\":\"tdata\"}' WHERE id IN (201, 204)");
        d.execute("UPDATE product_variants SET attrs = '{\"format\":\"session\"}' WHERE id = 202");
    });
    const json groups =
        post("/api/admin/categories/plan-structure", {{"subcategoryId", kTgFresh}}).body["groups"];
    ASSERT_EQ(groups.size(), 2U);
    EXPECT_EQ(groups[1]["externalIds"], json({201, 204}));
    // kTgAged holds only item 203, so there is nothing to split: groups is empty and a reason text
    // explains why. An unknown subcategory id, 99, gives 404.
    const Answer single =
        post("/api/admin/categories/plan-structure", {{"subcategoryId", kTgAged}});
    EXPECT_EQ(single.body["groups"], json::array());
    EXPECT_TRUE(single.body["reason"].is_string());
    EXPECT_EQ(post("/api/admin/categories/plan-structure", {{"subcategoryId", 99}}).status, 404);
}

}  // namespace
}  // namespace lumora::testing
