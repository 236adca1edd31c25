/*
 * Turns the service's argument list into Options, a usage error or a help request. parse_options
 * walks the flags in order, each value flag taking the argument after it, and returns at the first
 * problem it meets. After the loop it checks the required flags, the loopback rule and the SMTP
 * settings, in that order, so only the first failure is reported. "localhost" is rewritten to a
 * fixed address only after it has passed the loopback check.
 */
#include "server/options.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace lumora::server {
namespace {

// from_chars must consume the whole text and the result must lie in 0..65535: "8080" gives 8080,
// while "8080x" stops early, "-1" falls below zero and "70000" is out of range, and each of these
// gives nothing.
std::optional<int> parse_port(const std::string& text) {
    int port = -1;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, port);
    if (ec != std::errc() || ptr != end || port < 0 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// One day in seconds, 86400, the upper bound the usage message names.
constexpr int kMaxDemoSeconds = 24 * 60 * 60;

// Same rules as parse_port, over 0..86400; 0 is accepted and, as the usage text says, means never.
std::optional<int> parse_seconds(const std::string& text) {
    int seconds = -1;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
    if (ec != std::errc() || ptr != end || seconds < 0 || seconds > kMaxDemoSeconds) {
        return std::nullopt;
    }
    return seconds;
}

// The server address alone: a user or password in it would show in process
// listings, so they belong in the credentials file.
std::optional<std::string> smtp_problem(const Options& options) {
    // Without a URL, a credentials file or a sender given alone is refused; with none of the three
    // there is nothing to check.
    if (!options.smtp_url) {
        if (options.smtp_credentials_file || options.smtp_from) {
            return "--smtp-credentials-file and --smtp-from need --smtp-url";
        }
        return std::nullopt;
    }
    const std::string& url = *options.smtp_url;
    // Without "://" find gives npos, substr takes the whole string as the scheme, and the npos
    // test rejects it.
    const std::size_t scheme_end = url.find("://");
    const std::string scheme = url.substr(0, scheme_end);
    if (scheme_end == std::string::npos || (scheme != "smtp" && scheme != "smtps")) {
        return "--smtp-url must start with smtp:// or smtps://";
    }
    const std::string rest = url.substr(scheme_end + 3);
    const std::string authority = rest.substr(0, rest.find('/'));
    if (authority.empty()) {
        return "--smtp-url needs a server name";
    }
    if (authority.find('@') != std::string::npos) {
        return "--smtp-url must not carry a user or password; put them in "
               "--smtp-credentials-file";
    }
    return std::nullopt;
}

}  // namespace

std::string usage_text() {
    return "usage: lumora-service --port PORT --db FILE --seal-key-file FILE\n"
           "                      [--host ADDRESS] [--allow-remote] [--demo] [--web-root DIR]\n"
           "                      [--downloads DIR]\n"
           "                      [--demo-settle-seconds N] [--demo-fulfil-seconds N]\n"
           "                      [--smtp-url URL [--smtp-credentials-file FILE]\n"
           "                       [--smtp-from ADDRESS]]\n"
           "       lumora-service admin add EMAIL [--db FILE]   (staff accounts; see\n"
           "                                                    lumora-service admin)\n"
           "\n"
           "  --port PORT           port to listen on (0 picks a free one)\n"
           "  --db FILE             SQLite store, created when missing\n"
           "  --seal-key-file FILE  file holding the 64 hexadecimal characters of the key\n"
           "  --host ADDRESS        address to listen on (default 127.0.0.1)\n"
           "  --allow-remote        allow an address other than loopback\n"
           "  --demo                seed demo data into an empty store\n"
           "  --web-root DIR        serve the built page from DIR\n"
           "  --downloads DIR       serve the installers in DIR at /downloads/<name>\n"
           "  --demo-settle-seconds N  with --demo, waiting orders pay themselves after N\n"
           "                        seconds (default 20, 0 never)\n"
           "  --demo-fulfil-seconds N  with --demo, manually delivered orders arrive N seconds\n"
           "                        after payment (default 5, 0 never: staff or the\n"
           "                        development path deliver them)\n"
           "  --smtp-url URL        send mail through this server (smtps://host:465, or\n"
           "                        smtp://host:587 with STARTTLS); without it mail is kept\n"
           "                        in the store's outbox (with --demo: shown at /dev/mail)\n"
           "  --smtp-credentials-file FILE  SMTP user (first line) and password (second)\n"
           "  --smtp-from ADDRESS   sender address (default: the SMTP user)\n";
}

bool is_loopback_host(const std::string& host) {
    if (host == "localhost") {
        return true;
    }
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24U) == 127U;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        // For IPv6 only the exact address ::1 matches.
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    }
    return false;
}

ParseResult parse_options(const std::vector<std::string>& args) {
    Options options;
    bool have_port = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Reads the flag's value by advancing i, so the loop then skips it; at the end of args it
        // gives nothing. A following flag is taken as the value, so "--port --demo" fails as a bad
        // port.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        // Help wins over every later argument, but an unknown or bad argument before it has
        // already returned its error.
        if (flag == "--help" || flag == "-h") {
            return HelpRequested{};
        }
        if (flag == "--demo") {
            options.demo = true;
        } else if (flag == "--allow-remote") {
            options.allow_remote = true;
        } else if (flag == "--port" || flag == "--db" || flag == "--seal-key-file" ||
                   flag == "--host" || flag == "--web-root" || flag == "--downloads" ||
                   flag == "--demo-settle-seconds" || flag == "--demo-fulfil-seconds" ||
                   flag == "--smtp-url" || flag == "--smtp-credentials-file" ||
                   flag == "--smtp-from") {
            const std::optional<std::string> text = value();
            // An empty value counts as missing, so an empty --db fails here rather than at the
            // required-flag check.
            if (!text || text->empty()) {
                return UsageError{flag + " needs a value"};
            }
            // A repeated flag overwrites the earlier value, so the last one counts.
            if (flag == "--port") {
                const std::optional<int> port = parse_port(*text);
                if (!port) {
                    return UsageError{"--port must be a number from 0 to 65535"};
                }
                options.port = *port;
                have_port = true;
            } else if (flag == "--db") {
                options.db_path = *text;
            } else if (flag == "--seal-key-file") {
                options.seal_key_file = *text;
            } else if (flag == "--demo-settle-seconds" || flag == "--demo-fulfil-seconds") {
                const std::optional<int> seconds = parse_seconds(*text);
                if (!seconds) {
                    return UsageError{flag + " must be a number of seconds from 0 to 86400"};
                }
                (flag == "--demo-settle-seconds" ? options.demo_settle_seconds
                                                 : options.demo_fulfil_seconds) = *seconds;
            } else if (flag == "--host") {
                options.host = *text;
            } else if (flag == "--downloads") {
                options.downloads = *text;
            } else if (flag == "--smtp-url") {
                options.smtp_url = *text;
            } else if (flag == "--smtp-credentials-file") {
                options.smtp_credentials_file = *text;
            } else if (flag == "--smtp-from") {
                options.smtp_from = *text;
            } else {
                // The only flag left from the list above is --web-root.
                options.web_root = *text;
            }
        } else {
            return UsageError{"unknown argument: " + flag};
        }
    }
    // have_port is tracked on its own because 0 is both the default and a valid port.
    if (!have_port) {
        return UsageError{"--port is required"};
    }
    if (options.db_path.empty()) {
        return UsageError{"--db is required"};
    }
    if (options.seal_key_file.empty()) {
        return UsageError{"--seal-key-file is required"};
    }
    // With --allow-remote any host passes; without it only the addresses is_loopback_host accepts.
    if (!options.allow_remote && !is_loopback_host(options.host)) {
        return UsageError{"--host " + options.host +
                          " is not a loopback address; add --allow-remote to listen on it"};
    }
    if (std::optional<std::string> problem = smtp_problem(options)) {
        return UsageError{std::move(*problem)};
    }
    // Done after the loopback check, which accepts "localhost" by name.
    if (options.host == "localhost") {
        // One fixed address, so the printed origin is the one that answers.
        options.host = "127.0.0.1";
    }
    return options;
}

}  // namespace lumora::server
