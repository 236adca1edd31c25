#include "shop/secret_masking.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <vector>

#include "rpc/input_reader.hpp"

namespace lumora::shop {
namespace {

constexpr std::array<std::string_view, 16> kSecretWords{
    "key",    "keys", "secret", "secrets",   "token",     "tokens",  "password",   "passwords",
    "passwd", "pwd",  "apikey", "secretkey", "accesskey", "privkey", "passphrase", "credentials"};
constexpr std::array<std::string_view, 3> kWalletParts{"privatekey", "mnemonic", "seed"};
constexpr std::size_t kTailChars = 4;
constexpr std::size_t kMinCharsForTail = 8;

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The key's words in lower case: "resendApiKey" and "resend_api_key" both
// give resend, api, key.
std::vector<std::string> words_of(std::string_view key) {
    std::vector<std::string> words;
    std::string word;
    char previous = '\0';
    for (const char c : key) {
        const bool hump = std::isupper(static_cast<unsigned char>(c)) != 0 &&
                          std::islower(static_cast<unsigned char>(previous)) != 0;
        if (!is_alnum(c) || hump) {
            if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
        }
        if (is_alnum(c)) {
            word.push_back(lower(c));
        }
        previous = c;
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// scheme://user:password@host — the host runs to the next separator.
const std::regex& credential_url() {
    static const std::regex pattern(
        R"(([A-Za-z][A-Za-z0-9+.\-]*)://([^\s:@/]*):([^\s@/]*)@([^\s/,;"'<>]+))");
    return pattern;
}

std::string url_identity(const std::smatch& m) {
    std::string scheme = m[1].str();
    std::string host = m[4].str();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), lower);
    std::transform(host.begin(), host.end(), host.begin(), lower);
    return scheme + "://" + m[2].str() + "@" + host;
}

}  // namespace

bool is_secret_key(std::string_view key) {
    const std::vector<std::string> words = words_of(key);
    std::string joined;
    for (const std::string& word : words) {
        if (std::find(kSecretWords.begin(), kSecretWords.end(), word) != kSecretWords.end()) {
            return true;
        }
        joined += word;
    }
    return std::any_of(kWalletParts.begin(), kWalletParts.end(), [&](std::string_view part) {
        return joined.find(part) != std::string::npos;
    });
}

bool is_masked_value(std::string_view value) {
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())) != 0) {
        value.remove_prefix(1);
    }
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())) != 0) {
        value.remove_suffix(1);
    }
    constexpr std::string_view kDot = "•";
    while (!value.empty()) {
        if (value.starts_with(kDot)) {
            value.remove_prefix(kDot.size());
        } else if (value.front() == '*') {
            value.remove_prefix(1);
        } else {
            return false;
        }
    }
    return true;
}

std::string secret_tail(std::string_view secret) {
    if (rpc::count_code_points(secret) < kMinCharsForTail) {
        return std::string(kSecretMask);
    }
    // Step back over four code points (UTF-8 continuation bytes are 10xxxxxx).
    std::size_t start = secret.size();
    for (std::size_t seen = 0; seen < kTailChars && start > 0;) {
        --start;
        if ((static_cast<unsigned char>(secret[start]) & 0xC0U) != 0x80U) {
            ++seen;
        }
    }
    return std::string(secret.substr(start));
}

std::string mask_url_passwords(std::string_view text) {
    const std::string source(text);
    std::string out;
    auto last = source.cbegin();
    for (std::sregex_iterator it(source.begin(), source.end(), credential_url()), end; it != end;
         ++it) {
        const std::smatch& m = *it;
        out.append(last, m[3].first);
        out += kSecretMask;
        last = m[3].second;
    }
    out.append(last, source.cend());
    return out;
}

std::optional<std::string> restore_url_passwords(std::string_view incoming,
                                                 std::string_view stored) {
    const std::string stored_text(stored);
    std::vector<std::pair<std::string, std::string>> known;  // identity, password
    for (std::sregex_iterator it(stored_text.begin(), stored_text.end(), credential_url()), end;
         it != end; ++it) {
        known.emplace_back(url_identity(*it), (*it)[3].str());
    }
    const std::string source(incoming);
    std::string out;
    auto last = source.cbegin();
    for (std::sregex_iterator it(source.begin(), source.end(), credential_url()), end; it != end;
         ++it) {
        const std::smatch& m = *it;
        if (m[3].str() != kSecretMask) {
            continue;
        }
        const std::string identity = url_identity(m);
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const auto& k) { return k.first == identity; });
        if (found == known.end()) {
            return std::nullopt;
        }
        out.append(last, m[3].first);
        out += found->second;
        last = m[3].second;
    }
    out.append(last, source.cend());
    return out;
}

}  // namespace lumora::shop
