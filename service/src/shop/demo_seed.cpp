/*
 * Loads the demo settings and FAQ entries from JSON into an empty store. Both functions parse and
 * check all of their input first, so bad JSON throws before the store is touched. They then write
 * every row in one transaction, but only while the table is still empty, and answer 0 otherwise.
 */
#include "shop/demo_seed.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/settings.hpp"

namespace lumora::shop {
namespace {

// Settings hold text; flags are written the way the console writes them.
std::string as_setting_text(const std::string& key, const nlohmann::json& value) {
    // For example, "abc" stays abc, true becomes true, 5 becomes 5, and {"a":1} becomes its
    // compact JSON text. Null is the one JSON type that throws.
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "true" : "false";
    }
    if (value.is_number() || value.is_object() || value.is_array()) {
        return value.dump();
    }
    throw std::invalid_argument("demo setting " + key + " has no usable value");
}

struct DemoFaq {
    std::string category;
    std::string question_zh;
    std::string answer_zh;
    std::string question_en;
    std::string answer_en;
};

// A missing field, a non-string field and an empty string all throw, naming the field.
std::string faq_text(const nlohmann::json& entry, const char* name) {
    const auto it = entry.find(name);
    if (it == entry.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        throw std::invalid_argument(std::string("demo FAQ entry without ") + name);
    }
    return it->get<std::string>();
}

// Entries are offered in the file's order, with room between them for
// staff to place new ones.
constexpr int kFaqSortStep = 10;

}  // namespace

int seed_demo_faqs(store::Store& store, std::string_view faqs_json) {
    // Exceptions are turned off, so unparsable text yields a discarded value, which is not an
    // array and throws below.
    const nlohmann::json parsed = nlohmann::json::parse(faqs_json, nullptr, false);
    if (!parsed.is_array()) {
        throw std::invalid_argument("demo FAQs must be a JSON array");
    }
    std::vector<DemoFaq> faqs;
    for (const nlohmann::json& entry : parsed) {
        if (!entry.is_object()) {
            throw std::invalid_argument("demo FAQ entries must be objects");
        }
        // An entry that fails on any field stops the whole load, and nothing is written.
        faqs.push_back({faq_text(entry, "category"), faq_text(entry, "questionZh"),
                        faq_text(entry, "answerZh"), faq_text(entry, "questionEn"),
                        faq_text(entry, "answerEn")});
    }
    return store.with([&faqs](store::Database& db) {
        store::Transaction tx(db);
        store::Statement count = db.prepare("SELECT COUNT(*) FROM support_faqs");
        count.step();
        // If the table already has any entry, it is left as it is.
        if (count.column_int(0) > 0) {
            return 0;
        }
        int order = 0;
        for (const DemoFaq& faq : faqs) {
            // Sort orders come out as 10, 20, 30 and so on, in file order.
            order += kFaqSortStep;
            db.prepare(
                  "INSERT INTO support_faqs (category, question_zh, answer_zh, question_en,"
                  " answer_en, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
                .bind_text(1, faq.category)
                .bind_text(2, faq.question_zh)
                .bind_text(3, faq.answer_zh)
                .bind_text(4, faq.question_en)
                .bind_text(5, faq.answer_en)
                .bind_int(6, order)
                .run();
        }
        tx.commit();
        return static_cast<int>(faqs.size());
    });
}

int seed_demo_settings(store::Store& store, std::string_view settings_json) {
    const nlohmann::json parsed = nlohmann::json::parse(settings_json, nullptr, false);
    if (!parsed.is_object()) {
        throw std::invalid_argument("demo settings must be a JSON object");
    }
    std::vector<std::pair<std::string, std::string>> rows;
    // Every value is converted up front, so a bad one throws before the transaction starts.
    for (const auto& [key, value] : parsed.items()) {
        rows.emplace_back(key, as_setting_text(key, value));
    }
    return store.with([&rows](store::Database& db) {
        store::Transaction tx(db);
        // If any setting already exists, nothing is written.
        if (store::count_settings(db) > 0) {
            return 0;
        }
        for (const auto& [key, value] : rows) {
            store::put_setting(db, key, value);
        }
        tx.commit();
        return static_cast<int>(rows.size());
    });
}

}  // namespace lumora::shop
