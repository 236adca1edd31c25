/*
 * Backs the console's settings editor over the raw key-value settings table. Switches are read
 * with a fallback and written as "true" or "false". settings_snapshot gathers them together with
 * every other row, blanking secret values and masking passwords inside URLs, and adds the card
 * layout. set_setting and delete_setting both refuse the layout's reserved key, so the layout
 * changes only through set_card_layout, which stores it as one JSON array. set_setting undoes the
 * snapshot's masking by merging the new value against the stored one.
 */
#include "shop/site_settings.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "rpc/error.hpp"
#include "shop/secret_masking.hpp"
#include "store/settings.hpp"
#include "util/log.hpp"
#include "util/text.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

std::string trimmed_text(std::string_view text) { return std::string(util::trimmed(text)); }

[[noreturn]] void refuse(const std::string& message) { throw rpc::Error("BAD_REQUEST", message); }

// A secret's value never goes out: its row carries an empty value, a secret flag and the stored
// value's length in code points. Any other value goes out with the passwords in its URLs masked.
wire::Value row_value(const std::string& key, const std::string& value) {
    if (is_secret_key(key)) {
        return wire::Value::object({{"key", wire::Value(key)},
                                    {"value", wire::Value("")},
                                    {"secret", wire::Value(true)},
                                    {"length", wire::Value(rpc::count_code_points(value))}});
    }
    return wire::Value::object(
        {{"key", wire::Value(key)}, {"value", wire::Value(mask_url_passwords(value))}});
}

// Parsing with exceptions off yields a discarded value for bad text, and an absent setting is
// parsed as "null". Either way the result is null, which is also the answer before the first save.
// Malformed cards are skipped and non-string keys dropped, rather than failing the whole snapshot.
wire::Value card_layout(store::Database& db) {
    const json stored =
        json::parse(store::get_setting(db, kCardLayoutKey).value_or("null"), nullptr, false);
    if (!stored.is_array()) {
        return wire::Value(nullptr);
    }
    std::vector<wire::Value> cards;
    for (const json& card : stored) {
        if (!card.is_object() || !card.contains("group") || !card["group"].is_string() ||
            !card.contains("keys") || !card["keys"].is_array()) {
            continue;
        }
        std::vector<wire::Value> keys;
        for (const json& key : card["keys"]) {
            if (key.is_string()) {
                keys.emplace_back(key.get<std::string>());
            }
        }
        cards.push_back(
            wire::Value::object({{"group", wire::Value(card["group"].get<std::string>())},
                                 {"keys", wire::Value::array(std::move(keys))}}));
    }
    return wire::Value::array(std::move(cards));
}

// Both set_setting and delete_setting call this, so the layout key can't be overwritten or removed
// as a raw row.
void refuse_reserved(const std::string& key) {
    if (key == kCardLayoutKey) {
        refuse("设置项 " + key + " 由卡片布局保存，不能直接修改");
    }
}

}  // namespace

// An absent key falls back silently. Stored text that parse_flag can't read also falls back, but
// is logged.
bool site_switch(store::Database& db, const SiteSwitch& s) {
    const std::optional<std::string> stored = store::get_setting(db, s.key);
    if (!stored) {
        return s.fallback;
    }
    const std::optional<bool> flag = store::parse_flag(*stored);
    if (!flag) {
        util::log_warning("setting " + std::string(s.key) + " is not a flag; using its default");
        return s.fallback;
    }
    return *flag;
}

void set_site_switch(store::Database& db, const SiteSwitch& s, bool on) {
    store::put_setting(db, s.key, on ? "true" : "false");
}

wire::Value settings_snapshot(store::Database& db) {
    std::vector<std::pair<std::string, wire::Value>> members;
    // Reserves one slot per switch, plus one each for rows and cardLayout.
    members.reserve(kSiteSwitches.size() + 2);
    for (const SiteSwitch& s : kSiteSwitches) {
        members.emplace_back(std::string(s.field), wire::Value(site_switch(db, s)));
    }
    std::vector<wire::Value> rows;
    for (const auto& [key, value] : store::all_settings(db)) {
        // The layout is left out of rows because it is answered separately as cardLayout.
        if (key != kCardLayoutKey) {
            rows.push_back(row_value(key, value));
        }
    }
    members.emplace_back("rows", wire::Value::array(std::move(rows)));
    members.emplace_back("cardLayout", card_layout(db));
    return wire::Value::object(std::move(members));
}

// The length limit applies to the key as sent, and trimming comes after it. A key made only of
// spaces therefore passes the limit but is refused as empty.
std::string setting_key(const rpc::InputReader& in) {
    std::string key = trimmed_text(in.require_string("key", kMaxSettingKeyChars));
    if (key.empty()) {
        refuse("设置项的键不能为空");
    }
    return key;
}

wire::Value set_setting(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    const std::string key = setting_key(in);
    refuse_reserved(key);
    // A missing value is treated as the empty string.
    const std::string value = in.optional_string("value", kMaxSettingValueChars).value_or("");
    // The read of the stored value and the write share one transaction, so masked parts are
    // restored from the very value being replaced.
    store::Transaction tx(db);
    const std::optional<std::string> stored = store::get_setting(db, key);
    bool kept = false;
    if (is_secret_key(key) && is_masked_value(value)) {
        // The console never saw the secret, so a blank or masked value means
        // "unchanged"; a new key starts empty until a real value is typed.
        kept = stored.has_value();
        if (!stored) {
            store::put_setting(db, key, "");
        }
    } else {
        // Masked URL passwords in the new value are filled in from the stored value, or from an
        // empty string for a new key. When they can't be filled in, the edit is refused before the
        // commit.
        const std::optional<std::string> restored =
            restore_url_passwords(value, stored.value_or(""));
        if (!restored) {
            refuse("设置项 " + key + " 中被隐藏的地址密码需要重新填写");
        }
        store::put_setting(db, key, *restored);
    }
    tx.commit();
    return wire::Value::object({{"success", wire::Value(true)}, {"kept", wire::Value(kept)}});
}

wire::Value delete_setting(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    const std::string key = setting_key(in);
    refuse_reserved(key);
    db.prepare("DELETE FROM settings WHERE key = ?1").bind_text(1, key).run();
    // Deleting a key that isn't there still succeeds, with deleted false.
    const bool deleted = db.changes() > 0;
    return wire::Value::object({{"success", wire::Value(true)}, {"deleted", wire::Value(deleted)}});
}

wire::Value set_card_layout(store::Database& db, const rpc::InputReader& in) {
    in.require_object();
    const wire::Value* cards = in.member("cards");
    if (cards == nullptr || !cards->is(wire::Kind::Array)) {
        refuse("cards 必须是列表");
    }
    // The card count is checked before any card is read.
    if (cards->items().size() > kMaxLayoutCards) {
        refuse("卡片最多 " + std::to_string(kMaxLayoutCards) + " 张");
    }
    json layout = json::array();
    std::set<std::string> placed;
    for (const wire::Value& card : cards->items()) {
        const rpc::InputReader card_in(card);
        std::string group = trimmed_text(card_in.require_string("group", kMaxGroupChars));
        const wire::Value* keys = card_in.member("keys");
        if (group.empty() || keys == nullptr || !keys->is(wire::Kind::Array)) {
            refuse("每张卡片需要分组名 group 和键列表 keys");
        }
        json kept = json::array();
        for (const wire::Value& key : keys->items()) {
            // The length check counts code points of the key before trimming.
            if (!key.is(wire::Kind::String) ||
                rpc::count_code_points(key.as_text()) > kMaxSettingKeyChars) {
                refuse("keys 中的每一项必须是不超过 128 个字符的文本");
            }
            std::string text = trimmed_text(key.as_text());
            // A key sits on one card only; its first placement wins.
            if (!text.empty() && placed.insert(text).second) {
                kept.push_back(std::move(text));
            }
            // placed counts distinct keys across all cards, so this cap applies to the whole
            // layout, not to each card.
            if (placed.size() > kMaxLayoutKeys) {
                refuse("卡片布局中的键太多");
            }
        }
        // A card whose keys were all blank or already placed on an earlier card is dropped.
        if (!kept.empty()) {
            layout.push_back({{"group", std::move(group)}, {"keys", std::move(kept)}});
        }
    }
    // Each save replaces the whole layout, and the cards are stored in the order sent.
    store::put_setting(db, kCardLayoutKey, layout.dump());
    return wire::Value::object({{"success", wire::Value(true)}});
}

}  // namespace lumora::shop
