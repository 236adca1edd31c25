/*
 * Turns a Mail into an SMTP submission through libcurl. smtp_message builds the text: header
 * values with CR and LF replaced, a UTC date, the subject as base64 encoded words, and the body as
 * base64 lines. send_once sends that message with a fresh curl handle, the envelope addresses, the
 * TLS rule and timeouts. smtp_transport packs fixed settings into the MailTransport the relay
 * calls, and read_smtp_credentials and default_mail_from prepare those settings.
 */
#include "shop/mail_smtp.hpp"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "shop/customers.hpp"
#include "shop/orders_random.hpp"
#include "util/log.hpp"

namespace lumora::shop {
namespace {

// This is a multiple of three, so only the last slice of a body can end in '=' padding.
constexpr std::size_t kBase64LineBytes = 57;  // 76 characters once encoded
// 45 bytes encode to 60 characters, and with the 10 of "=?UTF-8?B?" and the 2 of "?=", each
// encoded word is at most 72 characters long.
constexpr std::size_t kSubjectChunkBytes = 45;
constexpr long kConnectTimeoutSeconds = 15;
constexpr long kTimeoutSeconds = 60;

std::string base64(std::string_view bytes) {
    // The output holds four characters per started group of three bytes; for example, 4 bytes give
    // 8. EVP_EncodeBlock returns the count it wrote, and the string is cut to that count.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// Header values never carry a line break: a forged one would add headers.
std::string header_safe(std::string_view text) {
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

// RFC 2047 encoded words, cut between UTF-8 characters and folded.
std::string encoded_subject(std::string_view subject) {
    std::string out;
    while (!subject.empty()) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until the
        // next byte starts one. With three-byte characters, 45 already lands on a boundary, and
        // each word holds 15 of them.
        std::size_t take = std::min(kSubjectChunkBytes, subject.size());
        while (take < subject.size() && take > 0 &&
               (static_cast<unsigned char>(subject[take]) & 0xC0U) == 0x80U) {
            --take;
        }
        if (!out.empty()) {
            // CRLF followed by a space folds the header, so each later word goes on a continuation
            // line.
            out += "\r\n ";
        }
        out += "=?UTF-8?B?" + base64(subject.substr(0, take)) + "?=";
        subject.remove_prefix(take);
    }
    return out;
}

std::string mail_date(std::int64_t now_ms) {
    // Milliseconds become whole seconds, and the day and month names come from fixed tables rather
    // than the locale.
    const std::time_t seconds = static_cast<std::time_t>(now_ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d +0000",
                  kDays[utc.tm_wday], utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}

// "Name <a@b.c>" → "<a@b.c>"; "a@b.c" → "<a@b.c>".
std::string envelope_address(std::string_view address) {
    // The last '<' and the last '>' are used. Without such a pair in that order, the whole text is
    // bracketed.
    const std::size_t open = address.rfind('<');
    const std::size_t close = address.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        return header_safe(address.substr(open, close - open + 1));
    }
    std::string bracketed = "<";
    bracketed += header_safe(address);
    bracketed += '>';
    return bracketed;
}

struct Upload {
    std::string_view data;
};

// This is libcurl's read callback. It copies as much as fits in size*count bytes and returns that
// count, and a return of 0 once the view is empty ends the upload.
size_t read_upload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload->data.size());
    std::copy_n(upload->data.data(), n, buffer);
    upload->data.remove_prefix(n);
    return n;
}

bool send_once(const SmtpSettings& settings, const Mail& mail) {
    static std::once_flag init;
    // curl_global_init runs once per process, and call_once guards it across threads.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    // A new handle is made for each mail, and the unique_ptr frees it on every return path.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl) {
        return false;
    }
    const std::string from = envelope_address(settings.from);
    const std::string to = envelope_address(mail.to);
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, to.c_str()), curl_slist_free_all);
    // The Message-ID's local part is 24 random characters drawn from the order number alphabet.
    const std::string message =
        smtp_message(mail, settings.from, now_ms(), random_text(kOrderNumberAlphabet, 24));
    Upload upload{message};

    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, settings.url.c_str());
    if (settings.credentials) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings.credentials->user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings.credentials->password.c_str());
        // CURLUSESSL_ALL makes the transfer fail when TLS cannot be had. The branch without an
        // account uses TLS only when the server offers it.
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    } else {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    // NOSIGNAL stops libcurl from using signals for its timeouts, which matters when it runs off
    // the main thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTimeoutSeconds);
    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // Only libcurl's error text is logged, never the message.
        util::log_warning(std::string("SMTP: ") + curl_easy_strerror(result));
        return false;
    }
    return true;
}

}  // namespace

SmtpCredentials read_smtp_credentials(const std::filesystem::path& file) {
    // Binary mode keeps the CR of a CRLF line ending, and chomp below strips it, so a file saved
    // with CRLF endings reads the same as one with LF endings.
    std::ifstream in(file, std::ios::binary);
    std::string user;
    std::string password;
    if (!in || !std::getline(in, user) || !std::getline(in, password)) {
        throw std::runtime_error("cannot read the user and password lines of " + file.string());
    }
    const auto chomp = [](std::string& line) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    };
    chomp(user);
    chomp(password);
    if (user.empty() || password.empty()) {
        throw std::runtime_error(file.string() + " must hold a user line and a password line");
    }
    return SmtpCredentials{user, password};
}

std::string default_mail_from(const std::optional<SmtpCredentials>& credentials) {
    if (credentials && is_plausible_email(credentials->user)) {
        return credentials->user;
    }
    return "no-reply@localhost";
}

std::string smtp_message(const Mail& mail, std::string_view from, std::int64_t now_ms,
                         std::string_view message_id) {
    std::string message;
    message += "Date: " + mail_date(now_ms) + "\r\n";
    message += "From: " + header_safe(from) + "\r\n";
    message += "To: " + header_safe(mail.to) + "\r\n";
    message += "Subject: " + encoded_subject(mail.subject) + "\r\n";
    std::string domain = "lumora.local";
    if (const std::size_t at = from.rfind('@'); at != std::string_view::npos) {
        domain = header_safe(from.substr(at + 1));
        domain.erase(std::remove(domain.begin(), domain.end(), '>'), domain.end());
    }
    message += "Message-ID: <" + header_safe(message_id) + "@" + domain + ">\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    const std::string_view body = mail.body;
    // 57-byte slices give 76-character lines, and an empty body leaves nothing after the blank
    // line.
    for (std::size_t at = 0; at < body.size(); at += kBase64LineBytes) {
        message += base64(body.substr(at, kBase64LineBytes)) + "\r\n";
    }
    return message;
}

MailTransport smtp_transport(SmtpSettings settings) {
    // The settings are moved into the closure, so the returned transport keeps its own copy for
    // every later send.
    return [settings = std::move(settings)](const Mail& mail) { return send_once(settings, mail); };
}

}  // namespace lumora::shop
