// What the chat assistant knows when it answers a question: the FAQ entries
// and products that match it best, and, once the customer has proved their
// address, that address's latest orders (never their credentials).
//
// look_up_knowledge is the one place the assistant reads the shop from, so
// a smarter retrieval can replace it without touching how replies are made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shop/support_keywords.hpp"
#include "store/database.hpp"

namespace lumora::shop {

// A FAQ entry in one language (English falls back to Chinese).
struct SupportFaq {
    std::int64_t id = 0;
    std::string question;
    std::string answer;
};

struct ScoredFaq {
    SupportFaq faq;
    int score = 0;
};

struct ProductFact {
    std::int64_t id = 0;
    std::string title_zh;
    std::string title_en;  // empty when the product has none
    std::int64_t price_fen = 0;
    std::int64_t stock = 0;
    int score = 0;
};

struct OrderFact {
    std::string order_id;
    std::string title;  // the product's, in the chat's language
    int status = 0;     // see OrderStatus
    std::optional<std::string> fulfill_status;
    std::int64_t created_at = 0;
};

struct Knowledge {
    std::vector<ScoredFaq> faqs;        // best first, only those sharing a keyword
    std::vector<ProductFact> products;  // best first, at most kMaxProductMatches
    std::vector<OrderFact> orders;      // newest first, at most kMaxListedOrders
    std::optional<std::string> email;   // whose orders these are
};

inline constexpr std::size_t kMaxProductMatches = 3;
inline constexpr std::size_t kMaxListedOrders = 5;

// A keyword the FAQ's question shares counts twice, one only its answer has
// once: a question that names what an entry is about beats one that only
// brushes its answer.
std::vector<ScoredFaq> rank_faqs(const Keywords& question, const std::vector<SupportFaq>& faqs);

// Products whose titles (either language) share a keyword with the
// question, best first, ties in catalogue order; at most `limit`.
std::vector<ProductFact> rank_products(const Keywords& question, std::vector<ProductFact> products,
                                       std::size_t limit);

// Enabled FAQ entries by their sort order, in "zh" or "en".
std::vector<SupportFaq> enabled_faqs(store::Database& db, std::string_view locale);

// order_email is the session's address when it is verified, else nothing
// (and no orders are read).
Knowledge look_up_knowledge(store::Database& db, std::string_view question, std::string_view locale,
                            const std::optional<std::string>& order_email);

}  // namespace lumora::shop
