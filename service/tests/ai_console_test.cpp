// The console's AI procedures: providers whose keys never come back, the
// model assignment, and prompts with their built-in texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin_console_fixture.hpp"
#include "shop/ai_procedures.hpp"
#include "shop/ai_providers.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// Twenty characters; the word "secret" lets the first test search the whole listing for any trace
// of the key.
const std::string kKey = "sk-secret-0123456789";

// A provider that the procedures accept, without apiKey so each test can add, omit or replace the
// key itself.
std::vector<std::pair<std::string, wire::Value>> provider_fields(const std::string& name) {
    return {{"name", wire::Value(name)},
            {"baseURL", wire::Value("https://api.example.com/v1")},
            {"models", wire::Value::array({"deepseek-v4-flash"})},
            {"format", wire::Value("openai")},
            {"currency", wire::Value("¥")},
            {"priority", wire::Value(0)},
            {"enabled", wire::Value(true)},
            {"maxFailures", wire::Value(3)},
            {"cooldownSeconds", wire::Value(60)}};
}

class AiConsoleTest : public ConsoleTest {
protected:
    // Registers the AI procedures on the harness router so staff_call reaches the settings and
    // prompts procedures.
    AiConsoleTest() { shop::register_ai_procedures(shop_.router(), shop_.runtime_ptr()); }

    // Adds through the settings.addProvider procedure as staff, with kKey unless a key is given.
    std::int64_t add(const std::string& name, const std::string& key = kKey) {
        auto fields = provider_fields(name);
        fields.emplace_back("apiKey", wire::Value(key));
        return static_cast<std::int64_t>(
            staff_call("settings.addProvider", input_object(fields)).find("id")->as_number());
    }
    json providers() { return wire::to_json(staff_call("settings.getProviders", wire::Value())); }
    // Reads the key from the database, since no procedure returns it; an id that is not found
    // gives an empty string.
    std::string stored_key(std::int64_t id) {
        return db([&](store::Database& d) {
            for (const shop::AiProvider& p : shop::load_providers(d)) {
                if (p.id == id) {
                    return p.api_key;
                }
            }
            return std::string();
        });
    }
};

// The listing holds every field sent except the key, replaced by apiKeyLength 20, and nothing in
// its dump contains the key.
TEST_F(AiConsoleTest, TheKeyNeverComesBackOnlyItsLength) {
    const std::int64_t id = add("DeepSeek");
    const json list = providers();
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0], json({{"id", id},
                             {"name", "DeepSeek"},
                             {"baseURL", "https://api.example.com/v1"},
                             {"models", {"deepseek-v4-flash"}},
                             {"format", "openai"},
                             {"currency", "¥"},
                             {"priority", 0},
                             {"enabled", true},
                             {"maxFailures", 3},
                             {"cooldownSeconds", 60},
                             {"apiKeyLength", kKey.size()}}));
    EXPECT_EQ(list.dump().find("secret"), std::string::npos);
}

// Trace: no apiKey keeps kKey, a blank "   " keeps it too, "sk-new" replaces it (length 6), and an
// update carrying only id and enabled changes only the enabled switch.
TEST_F(AiConsoleTest, AnUpdateWithoutAKeyKeepsTheStoredOne) {
    const std::int64_t id = add("DeepSeek");
    auto fields = provider_fields("Renamed");
    fields.emplace_back("id", wire::Value(id));
    staff_call("settings.updateProvider", input_object(fields));
    EXPECT_EQ(stored_key(id), kKey);
    fields.emplace_back("apiKey", wire::Value("   "));
    staff_call("settings.updateProvider", input_object(fields));
    EXPECT_EQ(stored_key(id), kKey) << "a blank field is no new key";
    EXPECT_EQ(providers()[0]["name"], "Renamed");

    // The last field is the blank apiKey added above, so this swaps in the new key without adding
    // a second one.
    fields.back().second = wire::Value("sk-new");
    staff_call("settings.updateProvider", input_object(fields));
    EXPECT_EQ(stored_key(id), "sk-new");
    EXPECT_EQ(providers()[0]["apiKeyLength"], 6);

    staff_call("settings.updateProvider",
               input_object({{"id", wire::Value(id)}, {"enabled", wire::Value(false)}}));
    EXPECT_EQ(providers()[0]["enabled"], false);
    EXPECT_EQ(providers()[0]["name"], "Renamed") << "the switch changes nothing else";
    EXPECT_EQ(stored_key(id), "sk-new");
}

// One field to overwrite in an otherwise valid provider, with the case name used as the test's
// name.
struct BadProvider {
    const char* name;
    const char* field;
    wire::Value value;
};

class AiProviderRefusals : public AiConsoleTest,
                           public ::testing::WithParamInterface<BadProvider> {};

// Only the named field is replaced, so each refusal comes from that field alone, and the empty
// listing shows nothing was stored.
TEST_P(AiProviderRefusals, AreBadRequestsAndStoreNothing) {
    auto fields = provider_fields("X");
    fields.emplace_back("apiKey", wire::Value(kKey));
    for (auto& [name, value] : fields) {
        if (name == GetParam().field) {
            value = GetParam().value;
        }
    }
    EXPECT_EQ(staff_refusal("settings.addProvider", input_object(fields)), "BAD_REQUEST");
    EXPECT_TRUE(providers().empty());
}

// The addresses refused are a non-http scheme, a script scheme, one carrying user credentials and
// one without a host; maxFailures 4 and cooldownSeconds 45 are refused as values outside the
// offered choices.
INSTANTIATE_TEST_SUITE_P(
    Cases, AiProviderRefusals,
    ::testing::Values(BadProvider{"NoKey", "apiKey", wire::Value("  ")},
                      BadProvider{"FtpAddress", "baseURL", wire::Value("ftp://api.example.com")},
                      BadProvider{"ScriptAddress", "baseURL", wire::Value("javascript:alert(1)")},
                      BadProvider{"UserInAddress", "baseURL",
                                  wire::Value("https://user:pw@api.example.com/v1")},
                      BadProvider{"NoHost", "baseURL", wire::Value("https:///v1")},
                      BadProvider{"OtherFormat", "format", wire::Value("gemini")},
                      BadProvider{"OtherCurrency", "currency", wire::Value("€")},
                      BadProvider{"FailuresNotAChoice", "maxFailures", wire::Value(4)},
                      BadProvider{"CooldownNotAChoice", "cooldownSeconds", wire::Value(45)}),
    [](const auto& info) { return std::string(info.param.name); });

// Priorities C 1, A 2, B 3 make the listing come back as C, A, B; deleting A a second time is
// NOT_FOUND.
TEST_F(AiConsoleTest, ReorderAndDeleteFollowTheChain) {
    const std::int64_t a = add("A");
    const std::int64_t b = add("B");
    const std::int64_t c = add("C");
    wire::Value items = wire::Value::array();
    for (const auto& [id, priority] :
         std::vector<std::pair<std::int64_t, int>>{{c, 1}, {a, 2}, {b, 3}}) {
        items.items().push_back(
            input_object({{"id", wire::Value(id)}, {"priority", wire::Value(priority)}}));
    }
    staff_call("settings.reorderProviders", input_object({{"items", items}}));
    std::vector<std::string> names;
    for (const json& p : providers()) {
        names.push_back(p["name"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));

    staff_call("settings.deleteProvider", input_object({{"id", wire::Value(a)}}));
    EXPECT_EQ(providers().size(), 2U);
    EXPECT_EQ(staff_refusal("settings.deleteProvider", input_object({{"id", wire::Value(a)}})),
              "NOT_FOUND");
}

// Before any assignment the config is empty, DeepSeek is offered with thinkable false, and a group
// named support lists the source "support".
TEST_F(AiConsoleTest, TheModelAssignmentIsKeptPerGroup) {
    add("DeepSeek");
    const json before = wire::to_json(staff_call("settings.getModuleConfig", wire::Value()));
    EXPECT_EQ(before["config"], json::object());
    EXPECT_EQ(before["providers"], json::array({{{"name", "DeepSeek"}, {"thinkable", false}}}));
    bool support_group = false;
    for (const json& g : before["groups"]) {
        support_group = support_group ||
                        (g["id"] == "support" && std::find(g["sources"].begin(), g["sources"].end(),
                                                           "support") != g["sources"].end());
    }
    EXPECT_TRUE(support_group);

    // Builds a config assigning DeepSeek to one group with a thinking value.
    const auto assign = [&](const char* group, const char* thinking) {
        return input_object(
            {{"config", input_object({{group, input_object({
                                                  {"provider", wire::Value("DeepSeek")},
                                                  {"thinking", wire::Value(thinking)},
                                              })}})}});
    };
    staff_call("settings.setModuleConfig", assign("support", "on"));
    EXPECT_EQ(wire::to_json(staff_call("settings.getModuleConfig", wire::Value()))["config"],
              json({{"support", {{"provider", "DeepSeek"}, {"thinking", "on"}}}}));
    // A thinking value outside the accepted ones and an unknown group are both refused as
    // BAD_REQUEST.
    EXPECT_EQ(staff_refusal("settings.setModuleConfig", assign("support", "maybe")), "BAD_REQUEST");
    EXPECT_EQ(staff_refusal("settings.setModuleConfig", assign("nowhere", "on")), "BAD_REQUEST");
}

// Each feature's prompt has a Chinese and an English text with separate isDefault flags; editing
// the zh text clears only isDefault, and resetting it gives back the exact built-in entry.
TEST_F(AiConsoleTest, APromptEditedInOneLanguageResetsToItsBuiltInText) {
    const auto support_prompt = [&] {
        for (const json& p : wire::to_json(staff_call("prompts.listPrompts", wire::Value()))) {
            if (p["feature"] == "support") {
                return p;
            }
        }
        return json();
    };
    const json built_in = support_prompt();
    ASSERT_TRUE(built_in.is_object());
    EXPECT_EQ(built_in["isDefault"], true);
    EXPECT_EQ(built_in["isDefaultEn"], true);

    staff_call("prompts.setPrompt", input_object({{"feature", wire::Value("support")},
                                                  {"content", wire::Value("只说中文")},
                                                  {"locale", wire::Value("zh")}}));
    json edited = support_prompt();
    EXPECT_EQ(edited["content"], "只说中文");
    EXPECT_EQ(edited["isDefault"], false);
    EXPECT_EQ(edited["contentEn"], built_in["contentEn"]);
    EXPECT_EQ(edited["isDefaultEn"], true);

    staff_call("prompts.resetPrompt",
               input_object({{"feature", wire::Value("support")}, {"locale", wire::Value("zh")}}));
    EXPECT_EQ(support_prompt(), built_in);
    // An unknown feature is NOT_FOUND, while blank content for a known one is BAD_REQUEST.
    EXPECT_EQ(staff_refusal("prompts.setPrompt", input_object({{"feature", wire::Value("nope")},
                                                               {"content", wire::Value("x")},
                                                               {"locale", wire::Value("zh")}})),
              "NOT_FOUND");
    EXPECT_EQ(staff_refusal("prompts.setPrompt", input_object({{"feature", wire::Value("support")},
                                                               {"content", wire::Value(" ")},
                                                               {"locale", wire::Value("zh")}})),
              "BAD_REQUEST");
}

}  // namespace
}  // namespace lumora::testing
