/*
 * Holds the built-in celebration effects and weather definitions as JSON text and parses each
 * once, on first use, into a function-local static that every later call shares. Effects pass
 * through library_from, which puts a shared sparkle layer first in every effect with three or more
 * layers or any sprite layer; weather is used as written. weather_conditions is derived from the
 * weather list in its order, and is_builtin_effect scans the parsed effects by id, so the text
 * here decides which ids and conditions the settings code accepts.
 */
#include "shop/pet_library.hpp"

#include <algorithm>

namespace lumora::shop {
namespace {

// Effects as they are written below; the shared golden sparkle layer is put
// in front by library_from() wherever a festival picture or a dense
// choreography would otherwise start flat.
constexpr std::string_view kEffects = R"json([
 {"id":"fireworks","name":{"zh":"烟花","en":"Fireworks"},"multiShot":true,"layers":[
  {"emitter":"radial","count":90,"shape":"circle","palette":[[1,0.35,0.3],[1,0.8,0.2],[0.35,0.75,1],[0.7,0.45,1]],
   "opts":{"spMin":120,"spMax":320,"g":160,"lifeMin":1.1,"lifeMax":1.8,"szMin":2,"szMax":4,"tw":true}}]},
 {"id":"confetti","name":{"zh":"彩纸","en":"Confetti"},"multiShot":false,"layers":[
  {"emitter":"fall","count":130,"shape":"diamond","palette":[[1,0.4,0.45],[1,0.8,0.25],[0.3,0.8,0.55],[0.35,0.6,1],[0.75,0.45,1]],
   "opts":{"vyMin":90,"vyMax":180,"faMin":10,"faMax":40,"ffMin":1,"ffMax":3,"rot":6}}]},
 {"id":"snow","name":{"zh":"飘雪","en":"Snowfall"},"multiShot":false,"layers":[
  {"emitter":"fall","count":100,"shape":"snow","palette":[[1,1,1],[0.85,0.93,1]],
   "opts":{"vyMin":40,"vyMax":90,"szMin":4,"szMax":9,"faMin":10,"faMax":30,"ffMin":0.5,"ffMax":1.5}}]},
 {"id":"bouquet","name":{"zh":"花束","en":"Bouquet"},"multiShot":false,"layers":[
  {"emitter":"pet","count":80,"shape":"flower","palette":[[1,0.55,0.7],[1,0.8,0.85],[1,0.9,0.4],[0.8,0.55,1]],
   "opts":{"sx":20,"sy":10,"vx":140,"vyMin":-320,"vyMax":-180,"g":380,"rot":4}}]},
 {"id":"hearts","name":{"zh":"爱心","en":"Hearts"},"multiShot":false,"layers":[
  {"emitter":"pet","count":60,"shape":"heart","palette":[[1,0.3,0.45],[1,0.55,0.65],[1,0.75,0.8]],
   "opts":{"vx":110,"vyMin":-300,"vyMax":-160,"g":300,"szMin":6,"szMax":12}}]},
 {"id":"lanterns","name":{"zh":"灯笼","en":"Lanterns"},"multiShot":false,"layers":[
  {"emitter":"fall","count":18,"shape":"circle","sprite":"lantern","palette":[[1,0.25,0.2],[1,0.7,0.2]],
   "opts":{"vyMin":30,"vyMax":60,"szMin":22,"szMax":34,"faMin":8,"faMax":20}}]},
 {"id":"shootingStar","name":{"zh":"流星","en":"Shooting star"},"multiShot":false,"layers":[
  {"emitter":"streaks","count":0,"shape":"star","palette":[[1,1,1],[0.75,0.85,1]]}]},
 {"id":"fxNewYear","name":{"zh":"元旦烟花","en":"New Year fireworks"},"multiShot":true,"layers":[
  {"emitter":"radial","count":100,"shape":"star","palette":[[1,0.84,0.3],[1,1,1],[0.4,0.7,1]],"opts":{"spMin":140,"spMax":340,"tw":true}},
  {"emitter":"radial","count":60,"shape":"circle","delay":0.4,"palette":[[1,0.4,0.35],[0.6,0.9,1]]},
  {"emitter":"fall","count":40,"shape":"diamond","delay":0.8,"palette":[[1,0.84,0.3],[1,1,1]]}]},
 {"id":"fxSpring","name":{"zh":"新春红包","en":"Spring Festival"},"multiShot":false,"layers":[
  {"emitter":"fall","count":24,"shape":"diamond","sprite":"hongbao","palette":[[1,0.2,0.2]],"opts":{"szMin":22,"szMax":30,"rot":2}},
  {"emitter":"fall","count":14,"shape":"circle","sprite":"firecracker","delay":0.3,"palette":[[1,0.25,0.2]]},
  {"emitter":"radial","count":80,"shape":"circle","delay":0.6,"palette":[[1,0.25,0.2],[1,0.84,0.3]]}]},
 {"id":"fxLantern","name":{"zh":"元宵花灯","en":"Lantern night"},"multiShot":false,"layers":[
  {"emitter":"fall","count":16,"shape":"circle","sprite":"lantern","palette":[[1,0.25,0.2]],"opts":{"vyMin":25,"vyMax":50}},
  {"emitter":"fall","count":14,"shape":"circle","sprite":"tangyuan","delay":0.5,"palette":[[1,1,1]]}]},
 {"id":"fxValentine","name":{"zh":"情人节玫瑰","en":"Valentine roses"},"multiShot":false,"layers":[
  {"emitter":"pet","count":50,"shape":"heart","palette":[[1,0.3,0.45],[1,0.6,0.7]]},
  {"emitter":"fall","count":16,"shape":"flower","sprite":"rose","delay":0.3,"palette":[[0.9,0.15,0.25]]}]},
 {"id":"fxWomen","name":{"zh":"女神花束","en":"Women's Day flowers"},"multiShot":false,"layers":[
  {"emitter":"pet","count":60,"shape":"flower","palette":[[1,0.6,0.75],[0.85,0.6,1],[1,0.85,0.5]]},
  {"emitter":"fall","count":10,"shape":"flower","sprite":"flowerbunch","delay":0.4,"palette":[[1,0.6,0.75]]}]},
 {"id":"fxAprilFool","name":{"zh":"愚人节整蛊","en":"April fools"},"multiShot":false,"layers":[
  {"emitter":"fall","count":12,"shape":"star","sprite":"jester","palette":[[0.6,0.4,1],[1,0.84,0.3]]},
  {"emitter":"pet","count":8,"shape":"circle","sprite":"bananapeel","delay":0.5,"palette":[[1,0.9,0.3]]}]},
 {"id":"fxLabor","name":{"zh":"劳动光荣","en":"Labor Day"},"multiShot":false,"layers":[
  {"emitter":"fall","count":14,"shape":"circle","sprite":"hardhat","palette":[[1,0.75,0.15]]},
  {"emitter":"fall","count":12,"shape":"circle","sprite":"wrench","delay":0.3,"palette":[[0.7,0.75,0.8]]}]},
 {"id":"fxLove520","name":{"zh":"520 告白","en":"520 confession"},"multiShot":true,"layers":[
  {"emitter":"radial","count":80,"shape":"heart","palette":[[1,0.3,0.45],[1,0.55,0.65]],"opts":{"spMin":100,"spMax":260}},
  {"emitter":"pet","count":40,"shape":"heart","delay":0.3,"palette":[[1,0.75,0.8]]}]},
 {"id":"fxChildren","name":{"zh":"童趣气球","en":"Children's balloons"},"multiShot":false,"layers":[
  {"emitter":"fall","count":16,"shape":"circle","sprite":"balloon","palette":[[1,0.4,0.4],[0.4,0.7,1],[1,0.85,0.3]],"opts":{"vyMin":-80,"vyMax":-40}},
  {"emitter":"fall","count":12,"shape":"circle","sprite":"lollipop","delay":0.3,"palette":[[1,0.5,0.7]]},
  {"emitter":"fall","count":60,"shape":"star","delay":0.5,"palette":[[1,0.84,0.3],[0.5,0.85,1]]}]},
 {"id":"fxDuanwu","name":{"zh":"端午粽香","en":"Dragon Boat"},"multiShot":false,"layers":[
  {"emitter":"fall","count":16,"shape":"diamond","sprite":"zongzi","palette":[[0.35,0.65,0.3]]},
  {"emitter":"fall","count":6,"shape":"circle","sprite":"dragonboat","delay":0.4,"palette":[[1,0.35,0.2]]}]},
 {"id":"fxQixi","name":{"zh":"七夕鹊桥","en":"Qixi magpies"},"multiShot":false,"layers":[
  {"emitter":"fall","count":50,"shape":"star","palette":[[1,1,1],[0.75,0.8,1]],"opts":{"tw":true}},
  {"emitter":"fall","count":10,"shape":"circle","sprite":"magpie","delay":0.3,"palette":[[0.2,0.25,0.35]]}]},
 {"id":"fxMidAutumn","name":{"zh":"中秋月圆","en":"Mid-Autumn Moon"},"multiShot":false,"layers":[
  {"emitter":"anchor","count":1,"shape":"moon","sprite":"moon","palette":[[1,0.93,0.7]],
   "opts":{"posXFrac":[0.75,0.85],"posYFrac":[0.12,0.2],"vxRange":[0,0],"vyRange":[0,0],"g":0,"life":6,"szMin":90,"szMax":110}},
  {"emitter":"fall","count":14,"shape":"circle","sprite":"mooncake","delay":0.4,"palette":[[0.85,0.6,0.3]]},
  {"emitter":"fall","count":8,"shape":"circle","sprite":"rabbit","delay":0.8,"palette":[[1,1,1]]}]},
 {"id":"fxNational","name":{"zh":"国庆礼花","en":"National Day"},"multiShot":true,"layers":[
  {"emitter":"radial","count":100,"shape":"star","palette":[[1,0.2,0.2],[1,0.84,0.3]]},
  {"emitter":"fall","count":10,"shape":"circle","sprite":"flag","delay":0.5,"palette":[[1,0.2,0.2]]}]},
 {"id":"fxHalloween","name":{"zh":"万圣南瓜","en":"Halloween"},"multiShot":false,"layers":[
  {"emitter":"fall","count":14,"shape":"circle","sprite":"pumpkin","palette":[[1,0.55,0.1]]},
  {"emitter":"fall","count":12,"shape":"circle","sprite":"bat","delay":0.3,"palette":[[0.25,0.2,0.3]]},
  {"emitter":"fall","count":8,"shape":"circle","sprite":"ghost","delay":0.6,"palette":[[0.95,0.95,1]]}]},
 {"id":"fxChristmasEve","name":{"zh":"平安夜","en":"Christmas Eve"},"multiShot":false,"layers":[
  {"emitter":"fall","count":90,"shape":"snow","palette":[[1,1,1],[0.85,0.93,1]]},
  {"emitter":"fall","count":10,"shape":"circle","sprite":"bell","delay":0.3,"palette":[[1,0.84,0.3]]},
  {"emitter":"fall","count":10,"shape":"circle","sprite":"gift","delay":0.6,"palette":[[1,0.25,0.25],[0.3,0.7,0.4]]}]},
 {"id":"fxChristmas","name":{"zh":"圣诞快乐","en":"Merry Christmas"},"multiShot":false,"layers":[
  {"emitter":"fall","count":90,"shape":"snow","palette":[[1,1,1]]},
  {"emitter":"fall","count":10,"shape":"circle","sprite":"santahat","delay":0.3,"palette":[[1,0.2,0.2]]},
  {"emitter":"fall","count":8,"shape":"circle","sprite":"tree","delay":0.6,"palette":[[0.2,0.6,0.3]]}]}
])json";

// One layer object, split into two raw literals that join at compile time; library_from parses it
// and inserts a copy at the front of each chosen effect's layers, leaving the effect's own layers
// and their delay values unchanged.
constexpr std::string_view kSparkle =
    R"json({"emitter":"fall","count":34,"shape":"sparkle","delay":0.12,)json"
    R"json("palette":[[1,0.84,0.3],[1,0.93,0.6]]})json";

// Seven weather definitions, one per condition, in the order weather_conditions reports them:
// clear, clouds, fog, rain, snow, thunder, wind. Each has a palette, an interval, and ambient and
// transition blocks; only thunder adds a flash block with its own blocks, cooldown range and
// palette. Unlike effects, these are returned exactly as parsed, with no layer added.
constexpr std::string_view kWeather = R"json([
 {"condition":"clear","palette":[[1,0.9,0.5],[1,1,0.85]],"interval":0.5,
  "ambient":{"count":1,"szMin":5,"szMax":9,"alpha":0.6},"transition":{"count":34,"szMin":6,"szMax":11,"alpha":0.8}},
 {"condition":"clouds","palette":[[0.85,0.88,0.92],[1,1,1]],"interval":0.9,
  "ambient":{"count":1,"szMin":40,"szMax":58,"alpha":0.26},"transition":{"count":9,"szMin":42,"szMax":60,"alpha":0.4}},
 {"condition":"fog","palette":[[0.8,0.82,0.85]],"interval":0.7,
  "ambient":{"count":1,"szMin":48,"szMax":62,"alpha":0.2},"transition":{"count":11,"szMin":50,"szMax":66,"alpha":0.34}},
 {"condition":"rain","palette":[[0.6,0.75,0.95],[0.75,0.85,1]],"interval":0.05,
  "ambient":{"count":3,"szMin":4,"szMax":7,"alpha":0.7},"transition":{"count":46,"szMin":4,"szMax":8,"alpha":0.85}},
 {"condition":"snow","palette":[[1,1,1],[0.88,0.94,1]],"interval":0.18,
  "ambient":{"count":1,"szMin":6,"szMax":11,"alpha":0.85},"transition":{"count":40,"szMin":7,"szMax":13,"alpha":0.95}},
 {"condition":"thunder","palette":[[0.55,0.65,0.85],[0.7,0.78,0.95]],"interval":0.05,
  "ambient":{"count":3,"szMin":4,"szMax":7,"alpha":0.7},"transition":{"count":46,"szMin":4,"szMax":8,"alpha":0.85},
  "flash":{"ambient":{"count":6,"szMin":50,"szMax":62,"alpha":0.5},"transition":{"count":10,"szMin":54,"szMax":70,"alpha":0.75},
   "cooldownMin":3.5,"cooldownMax":8,"palette":[[1,1,1]]}},
 {"condition":"wind","palette":[[0.75,0.85,0.6],[0.95,0.8,0.5]],"interval":0.12,
  "ambient":{"count":2,"szMin":5,"szMax":9,"alpha":0.7},"transition":{"count":26,"szMin":5,"szMax":10,"alpha":0.85}}
])json";

// Either test suffices: fxNewYear qualifies by its three layers, lanterns by a sprite on its only
// layer, fxValentine by the sprite on its second layer; fxLove520 has two layers and no sprite, so
// it stays as written. Of the 23 effects here, 16 qualify.
bool wants_sparkle(const nlohmann::json& effect) {
    // at() throws when an effect has no layers member; every entry in kEffects has one.
    const nlohmann::json& layers = effect.at("layers");
    // The size test runs first and short-circuits; any_of stops at the first layer that has a
    // sprite.
    return layers.size() >= 3 || std::any_of(layers.begin(), layers.end(),
                                             [](const auto& l) { return l.contains("sprite"); });
}

nlohmann::json library_from(std::string_view text) {
    // nlohmann::json::parse throws on malformed text; since this runs inside builtin_effects'
    // static initialiser, the exception reaches that first caller and the next call tries again.
    nlohmann::json effects = nlohmann::json::parse(text);
    // Parsed once per library_from call and copied into each chosen effect, so the copies share no
    // state.
    const nlohmann::json sparkle = nlohmann::json::parse(kSparkle);
    for (nlohmann::json& e : effects) {
        if (wants_sparkle(e)) {
            // Inserting at begin() puts the sparkle ahead of the effect's own layers: fxNewYear
            // goes from 3 layers to 4, with the sparkle at index 0.
            e["layers"].insert(e["layers"].begin(), sparkle);
        }
    }
    // Effects keep their written order; only the layer arrays of the chosen ones change.
    return effects;
}

}  // namespace

const nlohmann::json& builtin_effects() {
    // Built on the first call; C++ initialises a function-local static once even with concurrent
    // callers, and the returned reference stays valid for the program's life.
    static const nlohmann::json effects = library_from(kEffects);
    return effects;
}

const nlohmann::json& builtin_weather() {
    // Parsed as written; set_weather_fx compares a submitted definition with these entries to tell
    // an override from a default.
    static const nlohmann::json weather = nlohmann::json::parse(kWeather);
    return weather;
}

const std::vector<std::string>& weather_conditions() {
    // Filled once from builtin_weather, so the first call here also parses the weather text if
    // that has not happened yet.
    static const std::vector<std::string> conditions = [] {
        std::vector<std::string> out;
        for (const nlohmann::json& w : builtin_weather()) {
            // at() and get<std::string>() throw if an entry lacks a string condition; every entry
            // in kWeather has one.
            out.push_back(w.at("condition").get<std::string>());
        }
        return out;
    }();
    return conditions;
}

bool is_builtin_effect(std::string_view id) {
    // Exact, case-sensitive id comparison over the parsed list, one pass per call; the sparkle
    // insertion leaves ids untouched.
    const nlohmann::json& effects = builtin_effects();
    return std::any_of(effects.begin(), effects.end(),
                       [&](const nlohmann::json& e) { return e.at("id") == id; });
}

}  // namespace lumora::shop
