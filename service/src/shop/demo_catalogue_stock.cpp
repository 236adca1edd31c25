/*
 * Builds made-up credential lines for demo stock pools, plus the matching delivery-format note in
 * Chinese and English. Maker draws every random piece from the caller's generator, so a fixed seed
 * and the same call order reproduce the same lines. line chooses the field layout for each format
 * and joins the fields with "----". demo_credentials calls line once per requested item. The two
 * delivery_format functions describe those same layouts as markdown.
 */
#include "shop/demo_catalogue_stock.hpp"

#include <array>
#include <stdexcept>
#include <string_view>

namespace lumora::shop {
namespace {

constexpr std::array<std::string_view, 32> kNames{
    "lucas", "emma", "noah", "olivia", "liam", "ava",  "mason", "sophia", "ethan", "mia",  "logan",
    "chloe", "ryan", "zoe",  "leo",    "nora", "owen", "ruby",  "adam",   "ivy",   "chen", "wei",
    "hao",   "yu",   "min",  "jun",    "kai",  "lin",  "sofia", "diego",  "hana",  "yuki"};
constexpr std::array<std::string_view, 4> kRecoveryDomains{"outlook.com", "hotmail.com",
                                                           "yahoo.com", "gmx.com"};
// kLower has no 'l'. kMixed leaves out I, O, l, 0 and 1, and kCode leaves out I, O, 0 and 1.
// kBase32 is the RFC 4648 base32 alphabet, used for the 32-character 2FA secret.
constexpr std::string_view kLower = "abcdefghijkmnopqrstuvwxyz";
constexpr std::string_view kMixed = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
constexpr std::string_view kBase32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::string_view kCode = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::string_view kHex = "0123456789abcdef";
constexpr std::string_view kDigits = "0123456789";

// Holds only a reference to the generator, so the caller's mt19937 must outlive it. Every draw
// advances that shared generator, which means calls also change the lines made after them.
class Maker {
public:
    explicit Maker(std::mt19937& random) : random_(random) {}

    // Both bounds are inclusive, so number(0, 3) yields 0, 1, 2 or 3.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::string text(std::string_view alphabet, int length) {
        std::string out;
        for (int i = 0; i < length; ++i) {
            out.push_back(alphabet[static_cast<std::size_t>(
                number(0, static_cast<int>(alphabet.size()) - 1))]);
        }
        return out;
    }

    std::string name() {
        return std::string(kNames[static_cast<std::size_t>(number(0, kNames.size() - 1))]);
    }

    // One of three shapes, for example "emma.leo1234", "kai_abc42" or "mia1995xy", where the year
    // falls between 1980 and 2006.
    std::string user() {
        switch (number(0, 2)) {
            case 0:
                return name() + "." + name() + std::to_string(number(10, 9999));
            case 1:
                return name() + "_" + text(kLower, 3) + std::to_string(number(10, 999));
            default:
                return name() + std::to_string(number(1980, 2006)) + text(kLower, 2);
        }
    }

    // Always 13 characters: 10 from kMixed, one of "!@#$" picked by indexing the literal, then two
    // digits.
    std::string password() { return text(kMixed, 10) + "!@#$"[number(0, 3)] + text(kDigits, 2); }

    std::string mailbox(const std::string& domain) { return user() + "@" + domain; }

    std::string recovery() {
        return mailbox(std::string(
            kRecoveryDomains[static_cast<std::size_t>(number(0, kRecoveryDomains.size() - 1))]));
    }

    // A number that cannot reach anyone: US numbers in the 555-01xx range
    // set aside for fiction, elsewhere plain random digits.
    std::string phone(const std::string& country) {
        if (country == "1") {
            // "+1", a three-digit area code from 201 to 989, "55501" and two digits make "+1"
            // followed by ten digits, for example "+1415555014". Other countries get a nonzero
            // first digit and then nine more digits.
            return "+1" + std::to_string(number(201, 989)) + "55501" + text(kDigits, 2);
        }
        return "+" + country + text("123456789", 1) + text(kDigits, 9);
    }

    // Each placeholder is replaced only at its first occurrence, so a template with "{n}" twice
    // keeps the second one as written. Every call draws a fresh four-digit pin.
    std::string note(std::string templ, int seat) {
        const auto replace = [&templ](std::string_view key, const std::string& value) {
            const std::size_t at = templ.find(key);
            if (at != std::string::npos) {
                templ.replace(at, key.size(), value);
            }
        };
        replace("{n}", std::to_string(seat));
        replace("{pin}", text(kDigits, 4));
        return templ;
    }

private:
    std::mt19937& random_;
};

// "domain" falls back to outlook.com and "countryCode" to "1" when the pool omits them. The
// separator is the "----" that the delivery-format notes show.
std::string line(Maker& make, const std::string& format, const nlohmann::json& pool, int index) {
    const std::string domain = pool.value("domain", "outlook.com");
    const std::string sep = "----";
    if (format == "mail") {
        return make.mailbox(domain) + sep + make.password() + sep + make.recovery();
    }
    if (format == "social") {
        return make.user() + sep + make.password() + sep + make.mailbox(domain) + sep +
               make.password();
    }
    if (format == "2fa") {
        return make.user() + sep + make.password() + sep + make.text(kBase32, 32) + sep +
               make.mailbox(domain);
    }
    if (format == "phone") {
        return make.phone(pool.value("countryCode", "1")) + sep + make.password() + sep +
               "session:" + make.text(kHex, 32);
    }
    if (format == "membership") {
        std::string out = make.mailbox(domain) + sep + make.password();
        if (pool.contains("note")) {
            // Index 7 gives seat 7 % 5 + 1 = 3, so seats cycle through 1 to 5 across the pool.
            out += sep + make.note(pool.at("note").get<std::string>(), index % 5 + 1);
        }
        return out;
    }
    if (format == "code") {
        return make.text(kCode, 4) + "-" + make.text(kCode, 4) + "-" + make.text(kCode, 4) + "-" +
               make.text(kCode, 4);
    }
    if (format == "apikey") {
        return make.mailbox(domain) + sep + make.password() + sep + "api_key:demo-" +
               make.text(kHex, 40);
    }
    throw std::invalid_argument("demo stock has an unknown format: " + format);
}

}  // namespace

// pool.at throws nlohmann's out_of_range when "format" or "count" is missing, and get throws
// type_error when the type is wrong. The format is checked only inside line, so a count of 0 or
// less returns an empty vector even for an unknown format.
std::vector<std::string> demo_credentials(const nlohmann::json& pool, std::mt19937& random) {
    const std::string format = pool.at("format").get<std::string>();
    const int count = pool.at("count").get<int>();
    Maker make(random);
    std::vector<std::string> lines;
    // Clamps a negative count to 0 before the size_t cast, so a negative value can never become a
    // huge reservation.
    lines.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        lines.push_back(line(make, format, pool, i));
    }
    return lines;
}

std::string delivery_format_zh(const std::string& format) {
    const std::string intro =
        "\n\n### 交付格式\n\n付款后自动显示在订单页，并发送到下单邮箱，每行一个：\n\n`";
    if (format == "mail") {
        return intro + "邮箱----密码----辅助邮箱`";
    }
    if (format == "social") {
        return intro + "用户名----密码----绑定邮箱----邮箱密码`";
    }
    if (format == "2fa") {
        return intro + "用户名----密码----2FA 密钥----绑定邮箱`";
    }
    if (format == "phone") {
        return intro + "手机号----二步验证密码----session`";
    }
    if (format == "membership") {
        return intro + "账号----密码----备注`";
    }
    if (format == "code") {
        return intro + "兑换码`";
    }
    // Unlike line, any format not matched above, including "apikey", ends here and gets the
    // mailbox/password/API key layout.
    return intro + "邮箱----密码----API Key`";
}

std::string delivery_format_en(const std::string& format) {
    const std::string intro =
        "\n\n### Delivery format\n\nShown on the order page after payment and sent to your "
        "e-mail, one per line:\n\n`";
    if (format == "mail") {
        return intro + "mailbox----password----recovery mailbox`";
    }
    if (format == "social") {
        return intro + "username----password----mailbox----mailbox password`";
    }
    if (format == "2fa") {
        return intro + "username----password----2FA secret----mailbox`";
    }
    if (format == "phone") {
        return intro + "phone number----2FA password----session`";
    }
    if (format == "membership") {
        return intro + "account----password----note`";
    }
    if (format == "code") {
        return intro + "redemption code`";
    }
    return intro + "mailbox----password----API key`";
}

}  // namespace lumora::shop
