// The command line of lumora-service.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumora::server {

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;  // required on the command line; 0 picks a free port
    std::string db_path;
    std::string seal_key_file;
    bool demo = false;
    // With --demo: waiting orders count as paid after this many seconds (0
    // never), and manually delivered products arrive this long after payment.
    int demo_settle_seconds = 20;
    int demo_fulfil_seconds = 5;
    std::optional<std::string> web_root;
    // Installers offered at /downloads/<name>, read from this folder.
    std::optional<std::string> downloads;
    bool allow_remote = false;
    // Mail goes out through this SMTP server ("smtp://" or "smtps://", no
    // user or password in it); without one it stays in the store's outbox.
    std::optional<std::string> smtp_url;
    // A file with the SMTP user on its first line and password on its second.
    std::optional<std::string> smtp_credentials_file;
    std::optional<std::string> smtp_from;
};

struct UsageError {
    std::string message;
};

struct HelpRequested {};

using ParseResult = std::variant<Options, UsageError, HelpRequested>;

// args excludes the program name.
ParseResult parse_options(const std::vector<std::string>& args);

std::string usage_text();

// 127.0.0.0/8, ::1 and "localhost".
bool is_loopback_host(const std::string& host);

}  // namespace lumora::server
