// The outbox for people and tests, mounted only with --demo (mail that has
// no SMTP server to go to waits there):
//
//   GET /dev/mail → a small HTML page with the newest mails, newest first:
//       to, subject, time and text, everything escaped
//   GET /api/dev/mail?to=ADDRESS → {"mails": [{id, to, subject, body, kind,
//       createdAt}]}, the newest mails to that address (any case), newest first
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace httplib {
struct Response;
}

namespace lumora::store {
class Store;
}

namespace lumora::api {

class PathTable;

inline constexpr std::string_view kDevMailPagePath = "/dev/mail";

// "/dev" and below: development pages of the service itself, never the
// built page (which would otherwise answer any path with index.html).
bool is_dev_page_path(std::string_view path);

// Text made safe to place in HTML content and attribute values.
std::string html_escape(std::string_view text);

// "2025-06-15T15:06:40.000Z" → "2025-06-15 15:06:40 UTC".
std::string readable_time(std::int64_t ms);

// The start of a development page, up to and including its heading and the
// note under it (both given as trusted text); `reload_seconds` > 0 reloads it.
std::string dev_page_head(std::string_view title, std::string_view note, int reload_seconds = 0);
// Answers a development page: never cached, and nothing in it can run, so
// outside text on it is harmless even if escaping failed.
void write_dev_page(httplib::Response& res, const std::string& html);

// The store must outlive the server.
void mount_mail_paths(PathTable& server, store::Store& store);

}  // namespace lumora::api
