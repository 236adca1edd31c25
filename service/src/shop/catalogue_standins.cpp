// The deterministic stand-ins behind the catalogue console's translation and
// supplier-tree interfaces (see catalogue_assist.hpp).
#include <array>
#include <string>
#include <string_view>

#include "shop/catalogue_assist.hpp"

namespace lumora::shop {
namespace {

using nlohmann::json;

struct Term {
    std::string_view zh;
    std::string_view en;
    std::string_view ja;
    std::string_view ko;
};

// Longer terms first, so that "二步验证" wins over "验证".
constexpr std::array kGlossary{
    Term{"二步验证", "two-step verification", "二段階認証", "2단계 인증"},
    Term{"自动发货", "automatic delivery", "自動発送", "자동 발송"},
    Term{"手机号", "phone number", "電話番号", "전화번호"},
    Term{"账号", "account", "アカウント", "계정"},
    Term{"新号", "new account", "新規アカウント", "신규 계정"},
    Term{"老号", "aged account", "古参アカウント", "오래된 계정"},
    Term{"会员", "premium", "プレミアム", "프리미엄"},
    Term{"发货", "delivery", "発送", "발송"},
    Term{"格式", "format", "形式", "형식"},
    Term{"批量", "bulk", "まとめ買い", "대량"},
    Term{"邮箱", "email", "メール", "이메일"},
    Term{"密码", "password", "パスワード", "비밀번호"},
    Term{"注册", "registered", "登録", "등록"},
    Term{"验证", "verification", "認証", "인증"},
    Term{"粉丝", "followers", "フォロワー", "팔로워"},
    Term{"美国", "US", "アメリカ", "미국"},
    Term{"英国", "UK", "イギリス", "영국"},
    Term{"登录", "login", "ログイン", "로그인"},
    Term{"库存", "stock", "在庫", "재고"},
    Term{"说明", "notes", "説明", "설명"},
    Term{"，", ", ", "、", ", "},
    Term{"。", ". ", "。", ". "},
    Term{"：", ": ", "：", ": "},
};

// Any target other than "ja" or "ko", including an unknown code, gets the English term.
std::string_view in_language(const Term& term, std::string_view target) {
    if (target == "ja") {
        return term.ja;
    }
    if (target == "ko") {
        return term.ko;
    }
    return term.en;
}

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

class GlossaryTranslator final : public Translator {
public:
    // Scans by bytes, trying glossary terms in array order at each position. Bytes with no match
    // are copied through unchanged. Spacing rules apply only to English. For example, "新号，邮箱"
    // becomes "new account" with a space queued before the comma; the comma's leading non-word
    // character pops that space, giving "new account, email".
    std::string translate(std::string_view text, std::string_view target) const override {
        std::string out;
        const bool spaced = target == "en";
        std::size_t i = 0;
        while (i < text.size()) {
            const Term* match = nullptr;
            for (const Term& term : kGlossary) {
                if (text.substr(i).starts_with(term.zh)) {
                    match = &term;
                    break;
                }
            }
            if (match == nullptr) {
                out += text[i++];
                continue;
            }
            const std::string_view word = in_language(*match, target);
            // Punctuation hugs the word before it.
            if (spaced && !is_word_char(word.front()) && !out.empty() && out.back() == ' ') {
                out.pop_back();
            }
            // English words need a space where Chinese ran them together.
            if (spaced && !out.empty() && is_word_char(out.back()) && is_word_char(word.front())) {
                out += ' ';
            }
            out += word;
            i += match->zh.size();
            // After a word that ends in a letter or digit, a space goes in only when the next byte
            // is non-ASCII, so text that resumes in Latin characters is joined directly.
            if (spaced && i < text.size() && is_word_char(word.back()) &&
                static_cast<unsigned char>(text[i]) >= 0x80) {
                out += ' ';
            }
        }
        while (!out.empty() && out.back() == ' ') {
            out.pop_back();
        }
        // If trimming leaves nothing, for example for empty or all-space input, the input is
        // returned unchanged.
        return out.empty() ? std::string(text) : out;
    }
};

class SimulatedBuyAccs final : public SupplierCategorySource {
public:
    // A fixed tree: each entry has an id, name, alias and a subcategories array of {id, name}.
    // Subcategory ids repeat across entries, so a subcategory is identified only together with its
    // parent's id.
    json categories() const override {
        const auto sub = [](int id, std::string_view name) {
            return json{{"id", id}, {"name", std::string(name)}};
        };
        const auto entry = [](int id, std::string_view name, std::string_view alias, json subs) {
            return json{{"id", id},
                        {"name", std::string(name)},
                        {"alias", std::string(alias)},
                        {"subcategories", std::move(subs)}};
        };
        return json::array({
            entry(19, "Telegram", "tg", {sub(1, "Fresh"), sub(2, "Aged"), sub(3, "Premium")}),
            entry(22, "Instagram", "ig", {sub(1, "Fresh"), sub(2, "Aged"), sub(4, "Followers")}),
            entry(25, "Twitter", "x", {sub(1, "Fresh"), sub(2, "Aged")}),
            entry(28, "Facebook", "fb",
                  {sub(1, "Fresh"), sub(2, "Aged"), sub(3, "Business Manager")}),
            entry(31, "WhatsApp", "wa", {sub(1, "Fresh")}),
            entry(34, "Discord", "dc", {sub(1, "Fresh"), sub(2, "Aged")}),
            entry(37, "TikTok", "tt", {sub(1, "Fresh"), sub(2, "Followers")}),
            entry(40, "Gmail", "google", {sub(1, "New"), sub(2, "Aged")}),
            entry(43, "Outlook", "hotmail", {sub(1, "New")}),
            entry(46, "Reddit", "rd", {sub(1, "Fresh"), sub(2, "Karma")}),
            entry(52, "Steam", "games", {sub(1, "Empty"), sub(2, "With games")}),
            // The supplier does not split this one: staff map the whole category.
            entry(70, "VPN", "proxy", json::array()),
        });
    }
};

}  // namespace

std::unique_ptr<Translator> glossary_translator() { return std::make_unique<GlossaryTranslator>(); }

std::unique_ptr<SupplierCategorySource> simulated_buyaccs_tree() {
    return std::make_unique<SimulatedBuyAccs>();
}

}  // namespace lumora::shop
