// Secrets in the settings store are write-only: staff can replace them but
// never read them back. These rules decide what counts as a secret and how
// it is shown instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::shop {

// What a hidden password or secret looks like when it comes back.
inline constexpr std::string_view kSecretMask = "••••";

// Keys named like a credential: a word (split at "_", "-", ".", ":", spaces
// and camelCase humps, any case) that is key, secret, token or password (and
// their plurals and usual short forms), or anything holding a wallet's
// private key, mnemonic or seed. Over-masking an innocent "sort_key" costs
// staff a retype; under-masking leaks a credential, so the rule leans wide.
bool is_secret_key(std::string_view key);

// Blank, or nothing but mask dots / asterisks: what the console sends back
// for a secret it was never shown.
bool is_masked_value(std::string_view value);

// The last four characters, for "set (…1234)" hints. Secrets shorter than
// eight characters would lose half their strength that way, so they show
// the mask instead.
std::string secret_tail(std::string_view secret);

// Every "scheme://user:password@host" in the text with its password replaced
// by the mask.
std::string mask_url_passwords(std::string_view text);

// The incoming text with each masked URL password put back from the stored
// text's URL of the same scheme, user and host; nullopt when a masked
// password has no such URL to come from (the caller must ask for it again).
std::optional<std::string> restore_url_passwords(std::string_view incoming,
                                                 std::string_view stored);

}  // namespace lumora::shop
