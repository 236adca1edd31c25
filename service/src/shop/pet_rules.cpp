/*
 * Validates effect and weather definitions that arrive as wire values, and rebuilds them as JSON
 * containing only recognised fields. checked_effect reads the id, the optional names, multiShot
 * and 1 to kMaxLayers layers. Each layer goes through layer_of, which checks it against the
 * emitter and shape lists and against a per-emitter option table. checked_weather checks a
 * palette, an interval, two particle bands and an optional flash block. Small readers (need,
 * maybe, number_in, count_in, text_of) fetch and check single fields, and every failure goes to
 * refuse_pet_input, which throws. So the first bad field ends the check, with a Chinese message
 * prefixed by its location.
 */
#include "shop/pet_rules.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "rpc/error.hpp"
#include "rpc/input_reader.hpp"
#include "shop/pet_library.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

// A layer's emitter must be one of these exact names. The emitter also selects which options in
// kOptions the layer may carry.
constexpr std::array<std::string_view, 5> kEmitters{"radial", "fall", "pet", "streaks", "anchor"};
constexpr std::array<std::string_view, 9> kShapes{"circle",  "heart", "star",    "snow", "flower",
                                                  "diamond", "ring",  "sparkle", "moon"};

// Which physics options each emitter takes, and of what kind.
enum class Opt : std::uint8_t { Number, Flag, Pair };
// A physics option accepted in a layer's opts. emitters lists the emitter names that take it, and
// emitter_takes splits that list on single spaces.
struct OptionRule {
    std::string_view name;
    Opt kind;
    std::string_view emitters;  // space-separated
};
// No rule lists "streaks", so a streaks layer is refused if it has any non-null opts member. By
// contrast, g is taken by radial, fall, pet and anchor. The array size must be raised when an
// option is added; a surplus initializer does not compile. Number means a single value within
// ±kMaxPhysics, Flag means a boolean, and Pair means an array of exactly two such numbers.
constexpr std::array<OptionRule, 23> kOptions{{
    {"spMin", Opt::Number, "radial"},
    {"spMax", Opt::Number, "radial"},
    {"vyMin", Opt::Number, "fall pet"},
    {"vyMax", Opt::Number, "fall pet"},
    {"g", Opt::Number, "radial fall pet anchor"},
    {"lifeMin", Opt::Number, "radial fall pet"},
    {"lifeMax", Opt::Number, "radial fall pet"},
    {"life", Opt::Number, "anchor"},
    {"szMin", Opt::Number, "radial fall pet anchor"},
    {"szMax", Opt::Number, "radial fall pet anchor"},
    {"faMin", Opt::Number, "fall pet"},
    {"faMax", Opt::Number, "fall pet"},
    {"ffMin", Opt::Number, "fall pet"},
    {"ffMax", Opt::Number, "fall pet"},
    {"sx", Opt::Number, "pet"},
    {"sy", Opt::Number, "pet"},
    {"vx", Opt::Number, "pet"},
    {"rot", Opt::Number, "radial fall pet"},
    {"tw", Opt::Flag, "radial fall pet"},
    {"posXFrac", Opt::Pair, "anchor"},
    {"posYFrac", Opt::Pair, "anchor"},
    {"vxRange", Opt::Pair, "anchor"},
    {"vyRange", Opt::Pair, "anchor"},
}};

// Physics numbers are the player's business, but they must be numbers it
// can use: finite and of a sane size.
constexpr double kMaxPhysics = 100000;

// A linear, exact and case-sensitive membership test, used for the emitter and shape lists.
template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Compares whole tokens, so "pe" never matches "pet". Worked example: with emitters "fall pet" and
// emitter "pet", the first token "fall" fails; rest becomes "pet"; find returns npos, so substr(0,
// npos) is the whole of "pet" and it matches. On the last token, rest is set to empty, which ends
// the loop.
bool emitter_takes(const OptionRule& o, std::string_view emitter) {
    std::string_view rest = o.emitters;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        if (rest.substr(0, space) == emitter) {
            return true;
        }
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    return false;
}

// Returns the field or throws. A field that is missing, undefined or null is treated as absent. A
// value that is not an object is refused the same way. where is prepended to the field name in the
// message. The returned reference points into obj.
const wire::Value& need(const wire::Value& obj, std::string_view field, const std::string& where) {
    const wire::Value* v = obj.is(wire::Kind::Object) ? obj.find(field) : nullptr;
    if (v == nullptr || v->is(wire::Kind::Undefined) || v->is(wire::Kind::Null)) {
        refuse_pet_input(where + std::string(field) + " 不能为空");
    }
    return *v;
}

// The optional counterpart of need: an explicit null or undefined counts as absent, so sending
// null leaves an optional field out.
const wire::Value* maybe(const wire::Value& obj, std::string_view field) {
    const wire::Value* v = obj.find(field);
    return v == nullptr || v->is(wire::Kind::Undefined) || v->is(wire::Kind::Null) ? nullptr : v;
}

// Both bounds are inclusive. NaN and the infinities are refused by the isfinite test before the
// range test. The bounds are printed through json dump, so the message shows the same numbers this
// check used.
double number_in(const wire::Value& v, double min, double max, const std::string& what) {
    if (!v.is(wire::Kind::Number) || !std::isfinite(v.as_number()) || v.as_number() < min ||
        v.as_number() > max) {
        refuse_pet_input(what + " 必须是 " + json(min).dump() + " 到 " + json(max).dump() +
                         " 之间的数字");
    }
    return v.as_number();
}

std::int64_t count_in(const wire::Value& v, std::int64_t max, const std::string& what) {
    const double n = number_in(v, 0, static_cast<double>(max), what);
    if (n != std::floor(n)) {
        refuse_pet_input(what + " 必须是整数");
    }
    return static_cast<std::int64_t>(n);
}

std::string text_of(const wire::Value& v, const std::string& what) {
    if (!v.is(wire::Kind::String)) {
        refuse_pet_input(what + " 必须是文本");
    }
    return v.as_text();
}

// Accepts 1 to kMaxPaletteColours colours, each exactly three channels in 0..1. For example,
// [[1,0,0]] passes, while [] and [[1,0]] are refused. The output is an array of [r,g,b] arrays.
// The 16 in the message is hand-written to match the constant.
json palette_of(const wire::Value& v, const std::string& what) {
    if (!v.is(wire::Kind::Array) || v.items().empty() || v.items().size() > kMaxPaletteColours) {
        refuse_pet_input(what + " 必须是 1 到 16 个颜色");
    }
    json out = json::array();
    for (const wire::Value& c : v.items()) {
        if (!c.is(wire::Kind::Array) || c.items().size() != 3) {
            refuse_pet_input(what + " 的每个颜色必须是红、绿、蓝三个 0 到 1 的数");
        }
        json rgb = json::array();
        for (const wire::Value& channel : c.items()) {
            rgb.push_back(number_in(channel, 0, 1, what + " 的颜色通道"));
        }
        out.push_back(rgb);
    }
    return out;
}

// Returns only the options that were supplied and are known. Members that are null or undefined
// are skipped instead of refused. A name is refused when it is unknown or when the layer's emitter
// does not take it, so the emitter must already be validated by the caller.
json options_of(const wire::Value& v, std::string_view emitter, const std::string& where) {
    if (!v.is(wire::Kind::Object)) {
        refuse_pet_input(where + "opts 必须是对象");
    }
    json out = json::object();
    for (const auto& member : v.members()) {
        const std::string& name = member.first;
        const wire::Value& value = member.second;
        if (value.is(wire::Kind::Undefined) || value.is(wire::Kind::Null)) {
            continue;
        }
        const auto rule = std::find_if(kOptions.begin(), kOptions.end(),
                                       [&](const OptionRule& o) { return o.name == name; });
        // The end test comes first, so emitter_takes is never called through the end iterator.
        if (rule == kOptions.end() || !emitter_takes(*rule, emitter)) {
            std::string message = where;
            message.append("发射器 ").append(emitter).append(" 没有选项 ").append(name);
            refuse_pet_input(message);
        }
        std::string what = where;
        what.append("opts.").append(name);
        if (rule->kind == Opt::Flag) {
            if (!value.is(wire::Kind::Boolean)) {
                refuse_pet_input(what + " 必须是开关");
            }
            out[name] = value.as_bool();
        } else if (rule->kind == Opt::Pair) {
            if (!value.is(wire::Kind::Array) || value.items().size() != 2) {
                refuse_pet_input(what + " 必须是两个数");
            }
            out[name] = {number_in(value.items()[0], -kMaxPhysics, kMaxPhysics, what),
                         number_in(value.items()[1], -kMaxPhysics, kMaxPhysics, what)};
        } else {
            out[name] = number_in(value, -kMaxPhysics, kMaxPhysics, what);
        }
    }
    return out;
}

// index is zero-based but the message prefix is one-based, so index 1 yields "第 2 层的 ". The
// emitter is read before opts because the allowed options depend on it. shape stays required even
// when a sprite is given. count ranges over 0..kMaxParticles and delay over 0..5.
json layer_of(const wire::Value& v, std::size_t index) {
    const std::string where = "第 " + std::to_string(index + 1) + " 层的 ";
    if (!v.is(wire::Kind::Object)) {
        refuse_pet_input(where + "内容必须是对象");
    }
    const std::string emitter = text_of(need(v, "emitter", where), where + "emitter");
    if (!one_of(kEmitters, emitter)) {
        refuse_pet_input(where + "发射器未知:" + emitter);
    }
    const std::string shape = text_of(need(v, "shape", where), where + "shape");
    if (!one_of(kShapes, shape)) {
        refuse_pet_input(where + "形状未知:" + shape);
    }
    json layer = {{"emitter", emitter},
                  {"count", count_in(need(v, "count", where), kMaxParticles, where + "count")},
                  {"shape", shape}};
    if (const wire::Value* sprite = maybe(v, "sprite")) {
        const std::string key = text_of(*sprite, where + "sprite");
        // A sprite key must be one of the festival pictures; an unknown one is refused, not
        // dropped.
        if (!is_sprite(key)) {
            refuse_pet_input(where + "图案未知:" + key);
        }
        layer["sprite"] = key;
    }
    if (const wire::Value* delay = maybe(v, "delay")) {
        layer["delay"] = number_in(*delay, 0, 5, where + "delay");
    }
    layer["palette"] = palette_of(need(v, "palette", where), where + "palette");
    if (const wire::Value* opts = maybe(v, "opts")) {
        json checked = options_of(*opts, emitter, where);
        // opts that were {} or held only nulls are left out of the stored layer altogether.
        if (!checked.empty()) {
            layer["opts"] = std::move(checked);
        }
    }
    return layer;
}

// A particle band. Every field is required: count 0..kMaxParticles, szMin and szMax 0..256, and
// alpha 0..1. where carries the band's own name, such as "flash.ambient.", into every message.
json band_of(const wire::Value& v, const std::string& what) {
    if (!v.is(wire::Kind::Object)) {
        refuse_pet_input(what + " 必须是对象");
    }
    const std::string where = what + ".";
    json band = {{"count", count_in(need(v, "count", where), kMaxParticles, where + "count")},
                 {"szMin", number_in(need(v, "szMin", where), 0, 256, where + "szMin")},
                 {"szMax", number_in(need(v, "szMax", where), 0, 256, where + "szMax")},
                 {"alpha", number_in(need(v, "alpha", where), 0, 1, where + "alpha")}};
    return band;
}

}  // namespace

// Declared [[noreturn]] in the header, so the checks above can throw through it in the middle of
// an expression without a return after it.
void refuse_pet_input(const std::string& message) {
    throw rpc::Error(rpc::Code::BadRequest, message);
}

// The test works byte by byte, so any non-ASCII byte (for example in UTF-8 text) fails. The 40
// limit counts bytes, which here are all single-byte characters.
bool is_effect_id(std::string_view id) {
    return !id.empty() && id.size() <= kMaxEffectIdChars &&
           std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}

// The result always holds id, multiShot and layers, and holds name only when zh or en has
// non-empty text. Any other top-level fields in def are ignored and not copied.
json checked_effect(const wire::Value& def) {
    if (!def.is(wire::Kind::Object)) {
        refuse_pet_input("特效定义必须是对象");
    }
    const std::string id = text_of(need(def, "id", ""), "id");
    if (!is_effect_id(id)) {
        refuse_pet_input("特效 id 只能是 1 到 40 个字母、数字、_ 或 -");
    }
    json effect = {{"id", id}};
    if (const wire::Value* name = maybe(def, "name")) {
        if (!name->is(wire::Kind::Object)) {
            refuse_pet_input("name 必须是对象");
        }
        json names = json::object();
        // Only zh and en are read; other keys in name are ignored. A language given as null is
        // skipped like a missing one.
        for (const char* lang : {"zh", "en"}) {
            const wire::Value* text = maybe(*name, lang);
            if (text == nullptr) {
                continue;
            }
            const std::string value = text_of(*text, std::string("name.") + lang);
            // Counted in code points, not bytes, so a name of 40 Chinese characters passes even
            // though it takes about 120 bytes.
            if (rpc::count_code_points(value) > kMaxEffectIdChars) {
                refuse_pet_input(std::string("name.") + lang + " 最多 40 个字符");
            }
            if (!value.empty()) {
                names[lang] = value;
            }
        }
        if (!names.empty()) {
            effect["name"] = std::move(names);
        }
    }
    const wire::Value* multi = maybe(def, "multiShot");
    if (multi != nullptr && !multi->is(wire::Kind::Boolean)) {
        refuse_pet_input("multiShot 必须是开关");
    }
    // An absent or null multiShot is stored as false, so the field is always present.
    effect["multiShot"] = multi != nullptr && multi->as_bool();
    const wire::Value& layers = need(def, "layers", "");
    if (!layers.is(wire::Kind::Array) || layers.items().empty() ||
        layers.items().size() > kMaxLayers) {
        refuse_pet_input("layers 必须是 1 到 6 层");
    }
    json out = json::array();
    // The position is passed in so a layer's refusal names which layer it was.
    for (std::size_t i = 0; i < layers.items().size(); ++i) {
        out.push_back(layer_of(layers.items()[i], i));
    }
    effect["layers"] = std::move(out);
    return effect;
}

// The result takes its condition from the parameter, not from def. def may omit condition, but if
// it gives one it must be exactly that string. interval ranges over 0.01..3600, so zero is
// refused.
json checked_weather(const wire::Value& def, std::string_view condition) {
    if (!def.is(wire::Kind::Object)) {
        refuse_pet_input("天气定义必须是对象");
    }
    if (const wire::Value* named = maybe(def, "condition");
        named != nullptr && (!named->is(wire::Kind::String) || named->as_text() != condition)) {
        refuse_pet_input("天气定义的 condition 与所选天气不一致");
    }
    json weather = {{"condition", condition},
                    {"palette", palette_of(need(def, "palette", ""), "palette")},
                    {"interval", number_in(need(def, "interval", ""), 0.01, 3600, "interval")},
                    {"ambient", band_of(need(def, "ambient", ""), "ambient")},
                    {"transition", band_of(need(def, "transition", ""), "transition")}};
    // flash is optional as a whole. Once it is present, all five of its fields are required.
    if (const wire::Value* flash = maybe(def, "flash")) {
        if (!flash->is(wire::Kind::Object)) {
            refuse_pet_input("flash 必须是对象");
        }
        weather["flash"] = {
            {"ambient", band_of(need(*flash, "ambient", "flash."), "flash.ambient")},
            {"transition", band_of(need(*flash, "transition", "flash."), "flash.transition")},
            {"cooldownMin",
             number_in(need(*flash, "cooldownMin", "flash."), 0, 3600, "flash.cooldownMin")},
            {"cooldownMax",
             number_in(need(*flash, "cooldownMax", "flash."), 0, 3600, "flash.cooldownMax")},
            {"palette", palette_of(need(*flash, "palette", "flash."), "flash.palette")}};
    }
    return weather;
}

}  // namespace lumora::shop
