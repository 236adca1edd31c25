// The desk pet's configuration: defaults, round trips through the settings
// table, the built-in effect library, overrides that revert, and the
// definitions and inputs that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin_console_fixture.hpp"
#include "shop/ai_procedures.hpp"
#include "shop/pet_procedures.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

// Builds a custom effect that passes validation: one `pet` layer of 40 stars in one colour, with
// the `tw` flag and `vx` option. Its empty `en` name is dropped on storage. The refusal cases
// start from it and break exactly one thing.
json star_effect(const std::string& id) {
    return {{"id", id},
            {"name", {{"zh", "星星"}, {"en", ""}}},
            {"multiShot", false},
            {"layers",
             {{{"emitter", "pet"},
               {"count", 40},
               {"shape", "star"},
               {"palette", {{1, 0.8, 0.2}}},
               {"opts", {{"tw", true}, {"vx", 120}}}}}}};
}

// Registers the AI and pet procedures on the console router, so the settings calls below resolve
// through the staff helpers of `ConsoleTest`.
class PetConfigTest : public ConsoleTest {
protected:
    PetConfigTest() {
        shop::register_ai_procedures(shop_.router(), shop_.runtime_ptr());
        shop::register_pet_procedures(shop_.router(), shop_.runtime_ptr());
    }

    // Converts to the wire form and back so assertions compare plain JSON; the null default suits
    // the getters, which take no input.
    json call(const std::string& path, const json& input = nullptr) {
        return wire::to_json(staff_call(path, wire::from_json(input)));
    }
    // Yields the refusal code. The library test expects an empty string when the call is accepted.
    std::string refusal(const std::string& path, const json& input) {
        return staff_refusal(path, wire::from_json(input));
    }
    // Returns the whole effect configuration, including the built-in `library` that several tests
    // read from.
    json fx() { return call("settings.getFxConfig"); }
    // Every field is fixed except `name`, `enabled` and `models`, the three that `getChatProvider`
    // reports on.
    void add_provider(const std::string& name, bool enabled, json models) {
        call("settings.addProvider", {{"name", name},
                                      {"baseURL", "https://api.example.com/v1"},
                                      {"models", std::move(models)},
                                      {"format", "openai"},
                                      {"currency", "¥"},
                                      {"priority", 0},
                                      {"enabled", enabled},
                                      {"maxFailures", 3},
                                      {"cooldownSeconds", 60},
                                      {"apiKey", "sk-test"}});
    }
};

// With nothing stored, each getter answers its defaults. The wind speed stays null while 35 is
// offered as its default. `library` is erased before comparing because its contents are checked on
// their own.
TEST_F(PetConfigTest, NothingStoredGivesTheDefaults) {
    EXPECT_EQ(call("settings.getPetEnabled"), json({{"enabled", false}}));
    EXPECT_EQ(call("settings.getWeatherConfig"),
              json({{"enabled", true}, {"windKph", nullptr}, {"windDefault", 35}}));
    EXPECT_EQ(call("settings.getChatProvider"),
              json({{"value", ""}, {"default", "minimax"}, {"providers", json::array()}}));
    EXPECT_EQ(call("settings.getHolidayCopies"), json::array());
    EXPECT_EQ(call("settings.getPetThinkRss"),
              json({{"value", ""}, {"max", 3}, {"urls", json::array()}}));
    json config = fx();
    config.erase("library");
    EXPECT_EQ(config,
              json({{"master", true},
                    {"effects", json::array()},
                    {"disabled", json::array()},
                    {"triggers", {{"holiday", json::object()}, {"everyday", json::array()}}},
                    {"weather", json::array()}}));
}

// `setWeatherConfig` merges partial input: setting only `enabled` keeps the earlier `windKph` of
// 60. `setFxEnabled` without an id sets the master switch; with an id it edits the disabled list.
// So snow off, hearts off, snow on leaves just hearts.
TEST_F(PetConfigTest, SwitchesAndValuesComeBackAsStored) {
    EXPECT_EQ(call("settings.togglePet", {{"enabled", true}}), json({{"enabled", true}}));
    EXPECT_EQ(call("settings.getPetEnabled"), json({{"enabled", true}}));

    call("settings.setWeatherConfig", {{"windKph", 60}});
    call("settings.setWeatherConfig", {{"enabled", false}});
    EXPECT_EQ(call("settings.getWeatherConfig"),
              json({{"enabled", false}, {"windKph", 60}, {"windDefault", 35}}));

    call("settings.setFxEnabled", {{"enabled", false}});
    call("settings.setFxEnabled", {{"id", "snow"}, {"enabled", false}});
    call("settings.setFxEnabled", {{"id", "hearts"}, {"enabled", false}});
    call("settings.setFxEnabled", {{"id", "snow"}, {"enabled", true}});
    EXPECT_FALSE(fx()["master"]);
    EXPECT_EQ(fx()["disabled"], json({"hearts"}));

    // Greeting lines are trimmed and blank ones dropped, and `cleared` stays false while any line
    // remains. A copy whose lines are all blank removes the holiday's entry entirely.
    const json copy =
        call("settings.setHolidayCopy",
             {{"key", "qixi"}, {"zh", {"  鹊桥相会  ", "", "   "}}, {"en", json::array()}});
    EXPECT_EQ(copy, json({{"cleared", false}}));
    EXPECT_EQ(call("settings.getHolidayCopies"),
              json({{{"key", "qixi"}, {"zh", {"鹊桥相会"}}, {"en", json::array()}}}));
    EXPECT_EQ(call("settings.setHolidayCopy", {{"key", "qixi"}, {"zh", {" "}}, {"en", {}}}),
              json({{"cleared", true}}));
    EXPECT_EQ(call("settings.getHolidayCopies"), json::array());
}

// The stored custom effect equals the input minus the empty-language name. `resetFx` with scope
// `all` then empties the effects and triggers but leaves the master switch off.
TEST_F(PetConfigTest, ACustomEffectIsStoredCleanAndResetKeepsTheMasterSwitch) {
    call("settings.setFxEffect", star_effect("myStar"));
    json expected = star_effect("myStar");
    expected["name"] = {{"zh", "星星"}};  // an empty name is not kept
    EXPECT_EQ(fx()["effects"], json({expected}));

    call("settings.setFxEnabled", {{"enabled", false}});
    call("settings.setFxTriggers", {{"holiday", {{"qixi", "myStar"}}}, {"everyday", {"myStar"}}});
    call("settings.resetFx", {{"scope", "all"}});
    const json after = fx();
    EXPECT_EQ(after["effects"], json::array());
    EXPECT_EQ(after["triggers"]["everyday"], json::array());
    EXPECT_FALSE(after["master"]);
}

// Fixes the order of the 23 built-in effect ids and a few layer values. Every built-in must pass
// the same validation as staff edits. A festive effect, one with three or more layers or any
// sprite, must open with a sparkle layer of 34 at delay 0.12. Each of the 7 weather entries and 16
// holidays is checked too.
TEST_F(PetConfigTest, TheLibraryKeepsItsOrderAndItsSparkleLayers) {
    const json library = fx()["library"];
    std::vector<std::string> ids;
    for (const json& e : library["effects"]) {
        ids.push_back(e["id"]);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "fireworks",   "confetti",       "snow",        "bouquet",     "hearts",
                       "lanterns",    "shootingStar",   "fxNewYear",   "fxSpring",    "fxLantern",
                       "fxValentine", "fxWomen",        "fxAprilFool", "fxLabor",     "fxLove520",
                       "fxChildren",  "fxDuanwu",       "fxQixi",      "fxMidAutumn", "fxNational",
                       "fxHalloween", "fxChristmasEve", "fxChristmas"}));
    const json& fireworks = library["effects"][0];
    EXPECT_TRUE(fireworks["multiShot"]);
    ASSERT_EQ(fireworks["layers"].size(), 1U);
    EXPECT_EQ(fireworks["layers"][0]["emitter"], "radial");
    EXPECT_EQ(fireworks["layers"][0]["count"], 90);
    EXPECT_EQ(library["effects"][1]["layers"][0]["shape"], "diamond");
    EXPECT_EQ(library["effects"][3]["layers"][0]["emitter"], "pet");

    for (const json& e : library["effects"]) {
        // Three or more layers marks an effect festive even without a sprite.
        bool festive = e["layers"].size() >= 3;
        for (const json& l : e["layers"]) {
            festive = festive || l.contains("sprite");
        }
        // Every built-in must also pass the checks staff edits go through.
        EXPECT_EQ(refusal("settings.setFxEffect", e), "") << e["id"];
        if (festive) {
            const json& first = e["layers"][0];
            EXPECT_EQ(first["shape"], "sparkle") << e["id"];
            EXPECT_EQ(first["count"], 34) << e["id"];
            EXPECT_EQ(first["delay"], 0.12) << e["id"];
        }
    }
    ASSERT_EQ(library["weather"].size(), 7U);
    for (const json& w : library["weather"]) {
        // Only the thunder entry may carry `flash`; any other condition with it, or thunder
        // without it, fails.
        EXPECT_EQ(w.contains("flash"), w["condition"] == "thunder") << w["condition"];
    }
    ASSERT_EQ(library["holidays"].size(), 16U);
    for (const json& h : library["holidays"]) {
        // A holiday's default effect must be one the library has.
        EXPECT_NE(std::find(ids.begin(), ids.end(), h["fx"]), ids.end()) << h["key"];
        EXPECT_EQ(h["greetings"]["zh"].size(), 3U) << h["key"];
        EXPECT_EQ(h["greetings"]["en"].size(), 3U) << h["key"];
    }
    EXPECT_EQ(library["sprites"][0], json({{"key", "moon"}, {"zh", "圆月"}, {"en", "Full moon"}}));
}

// Storing a changed fireworks override plus a custom `myStar` gives two stored effects. Deleting
// fireworks removes the override and reports `reverted`. Deleting `myStar` forgets it along with
// its disabled entry and both triggers. A second delete of fireworks finds no override and answers
// `NOT_FOUND`.
TEST_F(PetConfigTest, DeletingAnOverrideRevertsAndDeletingACustomEffectForgetsIt) {
    json modified = fx()["library"]["effects"][0];
    modified["layers"][0]["count"] = 12;
    call("settings.setFxEffect", modified);
    call("settings.setFxEffect", star_effect("myStar"));
    call("settings.setFxEnabled", {{"id", "myStar"}, {"enabled", false}});
    call("settings.setFxTriggers", {{"holiday", {{"qixi", "myStar"}}}, {"everyday", {"myStar"}}});
    EXPECT_EQ(fx()["effects"].size(), 2U);

    EXPECT_EQ(call("settings.deleteFxEffect", {{"id", "fireworks"}}), json({{"reverted", true}}));
    EXPECT_EQ(call("settings.deleteFxEffect", {{"id", "myStar"}}), json({{"reverted", false}}));
    const json after = fx();
    EXPECT_EQ(after["effects"], json::array());
    EXPECT_EQ(after["disabled"], json::array());
    EXPECT_EQ(after["triggers"], json({{"holiday", json::object()}, {"everyday", json::array()}}));
    EXPECT_EQ(refusal("settings.deleteFxEffect", {{"id", "fireworks"}}), "NOT_FOUND");
}

// A weather definition equal to the library's rain entry is not stored and reports `cleared`.
// Changing its interval to 0.2 stores it. Calling without `def` clears it again.
TEST_F(PetConfigTest, WeatherAndTriggersSayWhenTheyReturnToDefaults) {
    json rain = fx()["library"]["weather"][3];
    ASSERT_EQ(rain["condition"], "rain");
    EXPECT_EQ(call("settings.setWeatherFx", {{"condition", "rain"}, {"def", rain}}),
              json({{"cleared", true}}));
    rain["interval"] = 0.2;
    EXPECT_EQ(call("settings.setWeatherFx", {{"condition", "rain"}, {"def", rain}}),
              json({{"cleared", false}}));
    EXPECT_EQ(fx()["weather"], json({rain}));
    EXPECT_EQ(call("settings.setWeatherFx", {{"condition", "rain"}}), json({{"cleared", true}}));
    EXPECT_EQ(fx()["weather"], json::array());

    // The duplicated everyday `snow` is stored once.
    EXPECT_EQ(call("settings.setFxTriggers",
                   {{"holiday", {{"spring", "fireworks"}}}, {"everyday", {"snow", "snow"}}}),
              json({{"cleared", false}}));
    EXPECT_EQ(fx()["triggers"],
              json({{"holiday", {{"spring", "fireworks"}}}, {"everyday", {"snow"}}}));
    // Empty holiday and everyday triggers count as a return to defaults, so `cleared` is true.
    EXPECT_EQ(call("settings.setFxTriggers", {{"holiday", json::object()}, {"everyday", {}}}),
              json({{"cleared", true}}));
}

// Keeps only `http` and `https` lines, trimmed and without repeats, up to `max` 3. The `ftp`,
// `javascript` and plain-text lines go, and `four.example.com` falls past the limit. `value` is
// the kept list rejoined with newlines, and the getter answers the same.
TEST_F(PetConfigTest, OnlyHttpFeedsUpToTheLimitAreKept) {
    const json reply = call("settings.setPetThinkRss",
                            {{"value",
                              "ftp://feeds.example.com/a\n javascript:alert(1)\n"
                              "https://one.example.com/rss \nhttps://one.example.com/rss\n"
                              "http://two.example.com/feed\nnot a url\n"
                              "https://three.example.com/x\nhttps://four.example.com/y"}});
    const json urls = {"https://one.example.com/rss", "http://two.example.com/feed",
                       "https://three.example.com/x"};
    EXPECT_EQ(reply, json({{"value",
                            "https://one.example.com/rss\nhttp://two.example.com/feed\n"
                            "https://three.example.com/x"},
                           {"max", 3},
                           {"urls", urls}}));
    EXPECT_EQ(call("settings.getPetThinkRss"), reply);
}

// All three providers are listed in the order added, with `hasModel` telling whether any model was
// given. `setChatProvider` stores the value trimmed and lowercased. It refuses the switched-off
// `dormant` and the model-less `empty`, and an empty string is accepted and clears the choice.
TEST_F(PetConfigTest, ChatProvidersAreThoseSwitchedOnWithAModel) {
    add_provider("MiniMax", true, {"abab6"});
    add_provider("Dormant", false, {"m1"});
    add_provider("Empty", true, json::array());
    const json got = call("settings.getChatProvider");
    EXPECT_EQ(got["default"], "MiniMax");
    EXPECT_EQ(got["providers"],
              json({{{"name", "MiniMax"}, {"enabled", true}, {"hasModel", true}},
                    {{"name", "Dormant"}, {"enabled", false}, {"hasModel", true}},
                    {{"name", "Empty"}, {"enabled", true}, {"hasModel", false}}}));

    EXPECT_EQ(call("settings.setChatProvider", {{"value", "  Mini "}}), json({{"value", "mini"}}));
    EXPECT_EQ(call("settings.getChatProvider")["value"], "mini");
    EXPECT_EQ(refusal("settings.setChatProvider", {{"value", "dormant"}}), "BAD_REQUEST");
    EXPECT_EQ(refusal("settings.setChatProvider", {{"value", "empty"}}), "BAD_REQUEST");
    call("settings.setChatProvider", {{"value", ""}});
    EXPECT_EQ(call("settings.getChatProvider")["value"], "");
}

// `code` defaults to `BAD_REQUEST`; only the cases naming unknown ids override it with
// `NOT_FOUND`.
struct Refused {
    const char* name;
    const char* path;
    json input;
    const char* code = "BAD_REQUEST";
};

// `update` replaces top-level keys without merging nested objects. Passing `opts` replaces the
// whole options object, so `{"spMin":3}` arrives without `tw` or `vx`.
json with_layer(const json& change) {
    json e = star_effect("myStar");
    e["layers"][0].update(change);
    return e;
}

// Builds a palette of `colours` white entries; 17 and 0 sit just outside the accepted sizes.
json with_palette(std::size_t colours) {
    return with_layer({{"palette", std::vector<json>(colours, json::array({1, 1, 1}))}});
}

// Starts from a valid snow definition and applies the change shallowly. The outer `condition`
// stays `snow`, so changing the inner one to `rain` makes the two disagree.
json weather_with(const json& change) {
    json w = {{"condition", "snow"},
              {"palette", {{1, 1, 1}}},
              {"interval", 0.2},
              {"ambient", {{"count", 1}, {"szMin", 6}, {"szMax", 11}, {"alpha", 0.85}}},
              {"transition", {{"count", 40}, {"szMin", 7}, {"szMax", 13}, {"alpha", 0.95}}}};
    w.update(change);
    return {{"condition", "snow"}, {"def", w}};
}

class PetRefusals : public PetConfigTest, public ::testing::WithParamInterface<Refused> {};

// Besides the expected code, the whole effect configuration, the holiday copies and the unset wind
// speed must be unchanged, so a refused call stores nothing.
TEST_P(PetRefusals, BadInputIsRefusedAndNothingIsStored) {
    const Refused& r = GetParam();
    const json before = fx();
    EXPECT_EQ(refusal(r.path, r.input), r.code);
    EXPECT_EQ(fx(), before);
    EXPECT_EQ(call("settings.getHolidayCopies"), json::array());
    EXPECT_EQ(call("settings.getWeatherConfig")["windKph"], nullptr);
}

// The bounds under test sit one step past what `star_effect` uses: count 401, delay 5.5,
// 41-character ids and names, 7 layers and 13 greeting lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, PetRefusals,
    ::testing::Values(
        Refused{"UnknownEmitter", "settings.setFxEffect", with_layer({{"emitter", "spiral"}})},
        Refused{"UnknownShape", "settings.setFxEffect", with_layer({{"shape", "cube"}})},
        Refused{"CountOverCap", "settings.setFxEffect", with_layer({{"count", 401}})},
        Refused{"FractionalCount", "settings.setFxEffect", with_layer({{"count", 2.5}})},
        Refused{"ColourOutOfRange", "settings.setFxEffect",
                with_layer({{"palette", {{1, 1.5, 0}}}})},
        Refused{"ColourWithTwoChannels", "settings.setFxEffect",
                with_layer({{"palette", {{1, 1}}}})},
        Refused{"SeventeenColours", "settings.setFxEffect", with_palette(17)},
        Refused{"NoColour", "settings.setFxEffect", with_palette(0)},
        Refused{"DelayOverFive", "settings.setFxEffect", with_layer({{"delay", 5.5}})},
        Refused{"UnknownSprite", "settings.setFxEffect", with_layer({{"sprite", "unicorn"}})},
        Refused{"OptionOfAnotherEmitter", "settings.setFxEffect",
                with_layer({{"opts", {{"spMin", 3}}}})},
        Refused{"TwinkleNotAFlag", "settings.setFxEffect", with_layer({{"opts", {{"tw", 1}}}})},
        Refused{"IdOf41Characters", "settings.setFxEffect", star_effect(std::string(41, 'a'))},
        Refused{"IdWithASpace", "settings.setFxEffect", star_effect("my star")},
        Refused{"NoLayers", "settings.setFxEffect",
                [] {
                    json e = star_effect("x");
                    e["layers"] = json::array();
                    return e;
                }()},
        Refused{"SevenLayers", "settings.setFxEffect",
                [] {
                    json e = star_effect("x");
                    // Seven copies of the valid layer, so the layer count is the only thing wrong.
                    e["layers"] = std::vector<json>(7, e["layers"][0]);
                    return e;
                }()},
        Refused{"NameOver40", "settings.setFxEffect",
                [] {
                    json e = star_effect("x");
                    // Only the English name is too long; the Chinese one stays valid.
                    e["name"]["en"] = std::string(41, 'n');
                    return e;
                }()},
        Refused{"SwitchOfUnknownId",
                "settings.setFxEnabled",
                {{"id", "nothingHere"}, {"enabled", false}},
                "NOT_FOUND"},
        Refused{"DeleteUnknownId", "settings.deleteFxEffect", {{"id", "nothingHere"}}, "NOT_FOUND"},
        Refused{"TriggerOfUnknownEffect",
                "settings.setFxTriggers",
                {{"holiday", {{"qixi", "nothingHere"}}}, {"everyday", json::array()}}},
        Refused{"TriggerOfUnknownHoliday",
                "settings.setFxTriggers",
                {{"holiday", {{"birthday", "snow"}}}, {"everyday", json::array()}}},
        Refused{"EverydayUnknownEffect",
                "settings.setFxTriggers",
                {{"holiday", json::object()}, {"everyday", {"nothingHere"}}}},
        Refused{
            "WeatherAlphaOverOne", "settings.setWeatherFx",
            weather_with({{"ambient", {{"count", 1}, {"szMin", 6}, {"szMax", 11}, {"alpha", 2}}}})},
        Refused{"WeatherIntervalTooSmall", "settings.setWeatherFx",
                weather_with({{"interval", 0.001}})},
        Refused{"WeatherOfAnotherCondition", "settings.setWeatherFx",
                weather_with({{"condition", "rain"}})},
        Refused{"UnknownCondition", "settings.setWeatherFx", {{"condition", "hail"}}},
        Refused{"WindBelowFive", "settings.setWeatherConfig", {{"windKph", 4}}},
        Refused{"WindNotAnInteger", "settings.setWeatherConfig", {{"windKph", 35.5}}},
        Refused{"ThirteenGreetingLines",
                "settings.setHolidayCopy",
                {{"key", "qixi"}, {"zh", std::vector<json>(13, "嗨")}, {"en", json::array()}}},
        Refused{"UnknownHoliday",
                "settings.setHolidayCopy",
                {{"key", "birthday"}, {"zh", {"hi"}}, {"en", json::array()}}},
        Refused{"ResetOfAnotherScope", "settings.resetFx", {{"scope", "some"}}}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora::testing
