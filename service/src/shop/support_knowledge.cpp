/*
 * Gathers what the chat assistant knows for one question: the enabled FAQ entries, the standard
 * products on sale and, when an address is given, that address's latest orders. look_up_knowledge
 * works out the question's keywords once and hands them to rank_faqs and rank_products. Both of
 * those score by shared keywords, drop anything that scores zero and stable-sort best first, so
 * ties keep the SQL order of sort_order then id. Texts are picked by locale, and English falls
 * back to Chinese when its column is null or empty.
 */
#include "shop/support_knowledge.hpp"

#include <algorithm>

#include "shop/catalogue.hpp"

namespace lumora::shop {
namespace {

constexpr int kQuestionHitWeight = 2;

// A null column and an empty one both give the fallback, so an English text stored as '' still
// shows the Chinese one.
std::string text_or(const store::Statement& row, int column, const std::string& fallback) {
    std::string text = row.column_is_null(column) ? std::string() : row.column_text(column);
    return text.empty() ? fallback : text;
}

// Standard products on sale (those the storefront shows), with the lines
// left in their pools.
std::vector<ProductFact> products_on_sale(store::Database& db) {
    // Stock counts only available items with no variant. When ?1 is 0 the audit condition holds
    // for every row; when it is 1 only audit_visible products pass.
    store::Statement query = db.prepare(
        "SELECT p.id, p.title, COALESCE(p.title_en, ''), p.price_fen,"
        " (SELECT COUNT(*) FROM stock_items s WHERE s.product_id = p.id"
        "  AND s.variant_id IS NULL AND s.state = 'available')"
        " FROM products p WHERE p.enabled AND p.kind = 'standard'"
        " AND (?1 = 0 OR p.audit_visible) ORDER BY p.sort_order, p.id");
    // The score starts at 0 in each fact and is filled in later by rank_products.
    query.bind_int(1, audit_mode(db) ? 1 : 0);
    std::vector<ProductFact> products;
    while (query.step()) {
        products.push_back(ProductFact{query.column_int(0), query.column_text(1),
                                       query.column_text(2), query.column_int(3),
                                       query.column_int(4), 0});
    }
    return products;
}

std::vector<OrderFact> latest_orders(store::Database& db, std::string_view email,
                                     std::string_view locale) {
    // Only what the chat may show: the credentials column is not even read.
    store::Statement query = db.prepare(
        "SELECT o.order_id, COALESCE(p.title, ''), COALESCE(p.title_en, ''), o.status,"
        " o.fulfill_status, o.created_at FROM orders o LEFT JOIN products p"
        " ON p.id = o.product_id WHERE o.email = ?1 COLLATE NOCASE ORDER BY o.id DESC LIMIT ?2");
    // Newest first by row id, at most kMaxListedOrders rows, and the address matches regardless of
    // case. The LEFT JOIN keeps an order whose product row is gone; its title then comes out
    // empty.
    query.bind_text(1, email).bind_int(2, static_cast<std::int64_t>(kMaxListedOrders));
    std::vector<OrderFact> orders;
    while (query.step()) {
        const std::string zh = query.column_text(1);
        OrderFact order;
        order.order_id = query.column_text(0);
        // title_en arrives as '' through COALESCE when it is missing, so text_or falls back to the
        // Chinese title.
        order.title = locale == "en" ? text_or(query, 2, zh) : zh;
        order.status = static_cast<int>(query.column_int(3));
        // A null fulfilment status stays an empty optional rather than becoming an empty string.
        if (!query.column_is_null(4)) {
            order.fulfill_status = query.column_text(4);
        }
        order.created_at = query.column_int(5);
        orders.push_back(std::move(order));
    }
    return orders;
}

}  // namespace

std::vector<ScoredFaq> rank_faqs(const Keywords& question, const std::vector<SupportFaq>& faqs) {
    std::vector<ScoredFaq> ranked;
    for (const SupportFaq& faq : faqs) {
        const Keywords asked = keywords(faq.question);
        const Keywords answered = keywords(faq.answer);
        int score = 0;
        // Each question keyword counts once, in the FAQ's question if it is there, else in its
        // answer. Example: for question keywords {refund, order}, an entry whose question has
        // "refund" and whose answer has "order" scores 2+1=3. One whose answer alone has both
        // scores 2 and ranks below it.
        for (const std::string& word : question) {
            if (asked.contains(word)) {
                score += kQuestionHitWeight;
            } else if (answered.contains(word)) {
                ++score;
            }
        }
        // An entry that shares no keyword is dropped, so a question with no keywords yields an
        // empty list.
        if (score > 0) {
            ranked.push_back(ScoredFaq{faq, score});
        }
    }
    // Stable: equal scores keep the entries' own order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const ScoredFaq& a, const ScoredFaq& b) { return a.score > b.score; });
    return ranked;
}

std::vector<ProductFact> rank_products(const Keywords& question, std::vector<ProductFact> products,
                                       std::size_t limit) {
    std::vector<ProductFact> ranked;
    for (ProductFact& product : products) {
        // Both titles are joined with a space so keywords from either language count, and no pair
        // of CJK characters spans the two titles.
        product.score = overlap(question, keywords(product.title_zh + " " + product.title_en));
        if (product.score > 0) {
            ranked.push_back(std::move(product));
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const ProductFact& a, const ProductFact& b) { return a.score > b.score; });
    // The list is cut only after sorting, so the best `limit` products are the ones kept.
    if (ranked.size() > limit) {
        ranked.resize(limit);
    }
    return ranked;
}

std::vector<SupportFaq> enabled_faqs(store::Database& db, std::string_view locale) {
    store::Statement query = db.prepare(
        "SELECT id, question_zh, answer_zh, question_en, answer_en FROM support_faqs"
        " WHERE enabled ORDER BY sort_order, id");
    std::vector<SupportFaq> faqs;
    const bool english = locale == "en";
    while (query.step()) {
        const std::string question_zh = query.column_text(1);
        const std::string answer_zh = query.column_text(2);
        faqs.push_back(SupportFaq{query.column_int(0),
                                  english ? text_or(query, 3, question_zh) : question_zh,
                                  english ? text_or(query, 4, answer_zh) : answer_zh});
    }
    return faqs;
}

Knowledge look_up_knowledge(store::Database& db, std::string_view question, std::string_view locale,
                            const std::optional<std::string>& order_email) {
    const Keywords asked = keywords(question);
    Knowledge knowledge;
    knowledge.faqs = rank_faqs(asked, enabled_faqs(db, locale));
    knowledge.products = rank_products(asked, products_on_sale(db), kMaxProductMatches);
    // Orders are read only when an address is passed; the address is stored alongside them so a
    // reply can say whose orders they are.
    if (order_email) {
        knowledge.orders = latest_orders(db, *order_email, locale);
        knowledge.email = order_email;
    }
    return knowledge;
}

}  // namespace lumora::shop
