/*
 * Streams one https download into a DownloadTarget through libcurl while reporting progress.
 * download_with_progress sets up a curl handle whose callbacks share a stack-held Transfer: the
 * first body chunk triggers begin(), which checks the status, opens the target file and starts a
 * ProgressSchedule; later chunks are size-checked, written and counted. A callback that fails
 * records its message in Transfer::failure and stops curl, and that message takes priority over
 * curl's own error. After the transfer ends, the file is closed and its length checked against the
 * declared length.
 */
#include "update/download.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace lumora::update {

namespace {

// State shared by the body and progress callbacks through curl's user pointer. It lives on
// download_with_progress's stack, so it outlives curl_easy_perform.
struct Transfer {
    CURL* curl;
    DownloadTarget& target;
    const ProgressSink& emit;
    const std::atomic<bool>* cancelled;
    std::optional<ProgressSchedule> schedule;  // set once the body begins
    std::optional<std::string> failure;

    // The response's head has arrived: check it, then open the file.
    bool begin() {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            failure = "下载失败: HTTP " + http_status_text(status);
            return false;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // A missing or unknown length (curl reports -1) becomes a total of 0. A total of 0
        // switches off both length checks.
        const std::uint64_t total = length > 0 ? static_cast<std::uint64_t>(length) : 0;
        if (auto error = target.create()) {
            failure = "创建临时文件失败: " + *error;
            return false;
        }
        schedule.emplace(total);
        emit(schedule->progress());
        return true;
    }

    bool receive(const char* data, std::size_t size) {
        // begin() runs lazily on the first chunk, so a non-2xx response never creates a file.
        if (!schedule && !begin()) return false;
        const auto before = schedule->progress();
        // Checked before writing, so no more than the declared length ever reaches disk. Example:
        // total 1000, 900 already received and a 200-byte chunk gives 1100 > 1000, so the transfer
        // fails.
        if (before.total > 0 && before.downloaded + size > before.total) {
            failure = length_mismatch(before.downloaded + size, before.total);
            return false;
        }
        if (auto error = target.write(data, size)) {
            failure = "写入失败: " + *error;
            return false;
        }
        // Progress is emitted only when add reports true, not after every chunk.
        if (schedule->add(size)) emit(schedule->progress());
        return true;
    }

    static std::string length_mismatch(std::uint64_t received, std::uint64_t total) {
        return "下载长度与声明不符: 收到 " + std::to_string(received) + " 字节,声明 " +
               std::to_string(total) + " 字节";
    }
};

std::size_t on_body(char* data, std::size_t, std::size_t size, void* transfer) {
    // Returning anything other than size makes curl abort the transfer with a write error.
    // download_with_progress then returns the message stored in failure.
    return static_cast<Transfer*>(transfer)->receive(data, size) ? size : 0;
}

int on_tick(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(transfer);
    // A nonzero return aborts the transfer. Without a cancel flag the callback only lets it
    // continue.
    if (t->cancelled == nullptr || !t->cancelled->load()) return 0;
    t->failure = "下载已取消";
    return 1;
}

// curl_global_init must run once, before any handle exists, and is not thread-safe, so call_once
// guards it.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<std::string> download_with_progress(const std::string& url, DownloadTarget& target,
                                                  const ProgressSink& emit,
                                                  const DownloadOptions& options) {
    // Any other scheme, including a string shorter than eight characters, is refused before curl
    // is touched.
    if (url.compare(0, 8, "https://") != 0) return "非法下载地址";
    init_curl_once();
    // The unique_ptr frees the handle on every return path below.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl) return "下载请求失败: 无法创建网络连接";
    Transfer transfer{curl.get(), target, emit, options.cancelled, std::nullopt, std::nullopt};
    // Zeroed so that an empty buffer shows that curl wrote no detail, and curl_easy_strerror is
    // used instead.
    char detail[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    // Only https, for the request and for every redirect; certificates and
    // host names are always checked, against the system's trust store unless
    // a test brings its own anchor.
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!options.test_ca_file.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, options.test_ca_file.c_str());
        // A null CAPATH leaves the test file as the only trust anchor.
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    // Loopback is never sent through a proxy.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_seconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The transfer is abandoned if it averages under 1 byte per second for idle_timeout_seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.idle_timeout_seconds);
    // Keeps curl from using signals for its timeouts, which matters when it runs off the main
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_tick);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Progress callbacks stay off unless this is 0, and without them cancellation would never be
    // seen.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(c);
    // A callback's own reason, such as a cancellation or a length mismatch, outranks curl's
    // generic abort code.
    if (transfer.failure) return transfer.failure;
    if (result != CURLE_OK) {
        const std::string why = detail[0] != '\0' ? detail : curl_easy_strerror(result);
        // A started schedule means the body had begun, so the failure is reported as an
        // interruption and not as a failed request.
        return (transfer.schedule ? "下载中断: " : "下载请求失败: ") + why;
    }
    // An empty 2xx body never calls on_body, so the status check and the empty file happen here.
    if (!transfer.schedule && !transfer.begin()) return transfer.failure;
    if (auto error = target.close()) return "写入失败: " + *error;
    const auto done = transfer.schedule->progress();
    // Catches a body shorter than declared, for example 900 of 1000 bytes.
    if (done.total > 0 && done.downloaded != done.total) {
        return Transfer::length_mismatch(done.downloaded, done.total);
    }
    return std::nullopt;
}

// Looks the status up in a fixed table: 404 gives "404 Not Found", and a status not in the table,
// such as 418, gives just "418".
std::string http_status_text(long status) {
    static constexpr std::pair<long, const char*> kReasons[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {421, "Misdirected Request"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
    };
    for (const auto& [code, reason] : kReasons) {
        if (code == status) return std::to_string(status) + " " + reason;
    }
    return std::to_string(status);
}

}  // namespace lumora::update
