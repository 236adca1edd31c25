// Mail through an SMTP server, with libcurl: --smtp-url names the server
// ("smtps://mail.example.com:465", or "smtp://..." upgraded with STARTTLS),
// --smtp-credentials-file the account. The password never appears on the
// command line or in a log line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shop/mail.hpp"
#include "shop/mail_relay.hpp"

namespace lumora::shop {

struct SmtpCredentials {
    std::string user;
    std::string password;
};

struct SmtpSettings {
    std::string url;
    std::optional<SmtpCredentials> credentials;
    std::string from;  // an address, optionally as "Name <address>"
};

// The file holds the user on its first line and the password on its second
// (a trailing line break is fine). Throws std::runtime_error naming the
// file, never its content.
SmtpCredentials read_smtp_credentials(const std::filesystem::path& file);

// The sender when none is given: the account's user name when it is an
// address, else a no-reply address.
std::string default_mail_from(const std::optional<SmtpCredentials>& credentials);

// The message as it travels: headers, a blank line and the body, UTF-8 text
// in base64 so that no line is too long for any server.
std::string smtp_message(const Mail& mail, std::string_view from, std::int64_t now_ms,
                         std::string_view message_id);

// With credentials, the connection must be encrypted (smtps, or STARTTLS on
// smtp) so that they never cross the network in clear.
MailTransport smtp_transport(SmtpSettings settings);

}  // namespace lumora::shop
