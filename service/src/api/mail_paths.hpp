// The outbox for people and tests, mounted only with --demo (mail that has
// no SMTP server to go to waits there):
//
//   GET /dev/mail → a small HTML page with the newest mails, newest first:
//       to, subject, time and text, everything escaped
//   GET /api/dev/mail?to=ADDRESS → {"mails": [{id, to, subject, body, kind,
//       createdAt}]}, the newest mails to that address (any case), newest first
#pragma once

#include <string>
#include <string_view>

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

// The store must outlive the server.
void mount_mail_paths(PathTable& server, store::Store& store);

}  // namespace lumora::api
