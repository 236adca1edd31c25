/*
 * Downloads a skill from an address a staff member typed and turns it into a SkillImport.
 * skill_source first rewrites GitHub repository, folder and file pages into archive or raw-file
 * addresses. import then calls fetch, which parses each URL with libcurl's URL API, resolves the
 * host through the configured Resolver and refuses the request if any answer fails allowed. It
 * then pins libcurl to exactly those checked addresses. Redirects are looped over by hand rather
 * than followed by libcurl, so each hop is checked again, and every failure is thrown as a
 * SkillImportError carrying an HTTP status.
 */
#include "shop/skills_fetch.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace lumora::shop {
namespace {

// Marked [[noreturn]] so fetch can end after its loop without a return value; status defaults to
// 400 for bad input, while download failures pass 502, 413 or 500.
[[noreturn]] void refuse(const std::string& message, int status = 400) {
    throw SkillImportError(message, status);
}

struct UrlParts {
    std::string scheme, host, port, path;
};

// These deleters for std::unique_ptr release each libcurl handle on every path, including the
// exceptions refuse throws mid-function.
struct UrlCloser {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct EasyCloser {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListCloser {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Returns nullopt when libcurl reports an error or no text; otherwise copies the libcurl-allocated
// string and frees it with curl_free.
std::optional<std::string> part(CURLU* u, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string out(text);
    curl_free(text);
    return out;
}

UrlParts parse(const std::string& url) {
    const std::unique_ptr<CURLU, UrlCloser> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        refuse("地址无效");
    }
    UrlParts p;
    p.scheme = part(u.get(), CURLUPART_SCHEME).value_or("");
    if (p.scheme != "http" && p.scheme != "https") {
        refuse("只支持 http 和 https 地址");
    }
    // For an IPv6 literal libcurl returns the host with its brackets, which fetch strips.
    p.host = part(u.get(), CURLUPART_HOST).value_or("");
    // CURLU_DEFAULT_PORT fills in 80 for http and 443 for https when the URL names no port, so the
    // pinning entry in fetch always has one.
    p.port = part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
    p.path = part(u.get(), CURLUPART_PATH).value_or("/");
    if (p.host.empty()) {
        refuse("地址无效");
    }
    return p;
}

// A getaddrinfo failure yields an empty list, which fetch turns into a cannot-resolve refusal;
// answers of any family other than IPv4 and IPv6 are dropped, and the rest come back as text that
// is_public_address can parse.
std::vector<std::string> system_resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) {
        return {};
    }
    std::vector<std::string> out;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        std::array<char, INET6_ADDRSTRLEN> text{};
        const void* where = nullptr;
        if (a->ai_family == AF_INET) {
            where = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        } else if (a->ai_family == AF_INET6) {
            where = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        }
        if (where != nullptr && inet_ntop(a->ai_family, where, text.data(), text.size())) {
            out.emplace_back(text.data());
        }
    }
    freeaddrinfo(found);
    return out;
}

struct Body {
    std::string bytes;
    std::size_t cap = 0;
    bool too_big = false;
};

// The cap is checked before appending, so the body never exceeds max_bytes; returning 0 makes
// libcurl abort with a write error, and too_big lets fetch report it as too large rather than as a
// failed download.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t n = size * count;
    if (body->bytes.size() + n > body->cap) {
        body->too_big = true;
        return 0;  // stops the transfer
    }
    body->bytes.append(data, n);
    return n;
}

// Keeps only non-empty segments: "/o/r/" gives o and r, since a slash at position 0 adds nothing
// and the trailing slash leaves an empty view that ends the loop.
std::vector<std::string> segments(std::string_view path) {
    std::vector<std::string> out;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        if (slash != 0) {
            out.emplace_back(path.substr(0, slash));
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return out;
}

// True for an IPv4 or IPv6 literal, which fetch checks as written instead of resolving.
bool is_numeric(const std::string& host) {
    std::array<unsigned char, 16> out{};
    return inet_pton(AF_INET, host.c_str(), out.data()) == 1 ||
           inet_pton(AF_INET6, host.c_str(), out.data()) == 1;
}

// Tests for the four-byte zip local-file-header signature.
bool is_zip(std::string_view bytes) { return bytes.starts_with(std::string_view("PK\x03\x04", 4)); }

}  // namespace

SkillFetcher::SkillFetcher() : SkillFetcher(Options{}) {}

// An empty resolve option falls back to system_resolve, so tests can inject answers while
// production uses getaddrinfo.
SkillFetcher::SkillFetcher(Options options) : options_(std::move(options)) {
    if (!options_.resolve) {
        options_.resolve = system_resolve;
    }
}

// The also_allowed match is by exact string, so another spelling of the same address does not
// match.
bool SkillFetcher::allowed(const std::string& address) const {
    return is_public_address(address) ||
           std::find(options_.also_allowed.begin(), options_.also_allowed.end(), address) !=
               options_.also_allowed.end();
}

// Each pass handles one hop; hop runs from 0 to max_redirects inclusive, so the default of 3
// allows four requests, the start plus three redirects, before the final refusal.
std::string SkillFetcher::fetch(const std::string& start) const {
    std::string url = start;
    for (int hop = 0; hop <= options_.max_redirects; ++hop) {
        const UrlParts p = parse(url);
        const bool literal6 = p.host.starts_with('[');
        // Brackets are dropped so inet_pton and the resolver see the bare address.
        const std::string bare = literal6 ? p.host.substr(1, p.host.size() - 2) : p.host;
        std::vector<std::string> addresses;
        if (is_numeric(bare)) {
            addresses = {bare};  // a numeric address is its own answer
        } else {
            addresses = options_.resolve(bare);
        }
        if (addresses.empty()) {
            refuse("无法解析主机 " + bare);
        }
        // One disallowed answer refuses the host even if the others are public, because libcurl
        // may connect to any of them.
        for (const std::string& a : addresses) {
            if (!allowed(a)) {
                refuse("不能从本机、内网或保留地址导入（" + bare + "）");
            }
        }
        const std::unique_ptr<CURL, EasyCloser> curl(curl_easy_init());
        if (!curl) {
            refuse("无法发起下载", 500);
        }
        // The checked addresses, so that DNS cannot change the answer in between.
        std::string entry = bare + ":" + p.port + ":";
        // Builds a CURLOPT_RESOLVE entry of the form host:port:addresses with IPv6 answers
        // bracketed: host h on port 443 with one IPv4 answer v4 and one IPv6 answer v6 gives
        // h:443:v4,[v6].
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const std::string& a = addresses[i];
            entry += (i == 0 ? "" : ",") + (a.find(':') != std::string::npos ? "[" + a + "]" : a);
        }
        const std::unique_ptr<curl_slist, ListCloser> resolve(
            curl_slist_append(nullptr, entry.c_str()));
        Body body;
        body.cap = options_.max_bytes;
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // Automatic redirects stay off so the loop can send each target through parse and the
        // address check.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // An empty proxy string makes libcurl ignore proxy environment variables, so the
        // connection goes straight to the pinned address.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        // Keeps libcurl from using signals for its timeouts, which matters in a multithreaded
        // process.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options_.timeout_ms);
        // The connect phase gets at most 10 seconds, or less when the overall timeout is shorter.
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(options_.timeout_ms, 10000L));
        // Lets libcurl refuse early when the server announces a larger size; collect still caps
        // bodies of unannounced length.
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_bytes));
        curl_easy_setopt(c, CURLOPT_USERAGENT, "lumora-skill-import");
        // An IPv6 literal host is not pinned, as there is no name to resolve.
        if (!literal6) {
            curl_easy_setopt(c, CURLOPT_RESOLVE, resolve.get());
        }
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        const CURLcode rc = curl_easy_perform(c);
        // Checked before rc, since an over-cap body also turns rc into a write error and should
        // read as 413.
        if (body.too_big || rc == CURLE_FILESIZE_EXCEEDED) {
            refuse("下载的内容过大", 413);
        }
        if (rc != CURLE_OK) {
            refuse(std::string("下载失败：") + curl_easy_strerror(rc), 502);
        }
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // CURLINFO_REDIRECT_URL gives the target libcurl would have followed; the next pass parses
        // and checks it like the start.
        if (status >= 300 && status < 400) {
            char* next = nullptr;
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
            if (next == nullptr) {
                refuse("下载失败：跳转没有目标地址", 502);
            }
            url = next;
            continue;
        }
        // Any other status, including other 2xx codes, is a failed download.
        if (status != 200) {
            refuse("下载失败（HTTP " + std::to_string(status) + "）", 502);
        }
        return std::move(body.bytes);
    }
    refuse("跳转次数过多", 502);
}

// Rewrites by exact host and path shape: /o/r becomes the repository zipball with no ref;
// /o/r/tree/b/x/y becomes zipball/b with folder x/y; /o/r/blob/b/p becomes
// raw.githubusercontent.com/o/r/b/p. Any other host or shape is fetched as given.
SkillSource skill_source(const std::string& url) {
    const UrlParts p = parse(url);
    SkillSource out{url, ""};
    if (p.host != "github.com" && p.host != "www.github.com") {
        return out;
    }
    const std::vector<std::string> s = segments(p.path);
    if (s.size() == 2 || (s.size() >= 4 && s[2] == "tree")) {
        out.url = "https://api.github.com/repos/" + s[0] + "/" + s[1] + "/zipball" +
                  (s.size() >= 4 ? "/" + s[3] : "");
        for (std::size_t i = 4; i < s.size(); ++i) {
            out.folder += (out.folder.empty() ? "" : "/") + s[i];
        }
    } else if (s.size() >= 5 && s[2] == "blob") {
        out.url = "https://raw.githubusercontent.com/" + s[0] + "/" + s[1];
        for (std::size_t i = 3; i < s.size(); ++i) {
            out.url += "/" + s[i];
        }
    }
    return out;
}

// A zip body is unpacked and narrowed to the folder from skill_source. A .zip path whose body is
// not a zip is refused, and anything else is read as SKILL.md text that must name the skill.
SkillImport SkillFetcher::import(const std::string& url) const {
    const SkillSource source = skill_source(url);
    const std::string& folder = source.folder;
    std::string body = fetch(source.url);
    if (is_zip(body)) {
        return skill_from_files(narrow_to_folder(unpack_skill_zip(body), folder));
    }
    // Re-parses the rewritten address, so a GitHub blob link to a .zip file is checked here too.
    if (parse(source.url).path.ends_with(".zip")) {
        refuse("地址的内容不是 zip 压缩包");
    }
    SkillImport skill = skill_from_text(std::move(body));
    if (skill.name.empty()) {
        refuse("地址的内容不是 SKILL.md（开头需要写明 name 的 front matter）");
    }
    return skill;
}

}  // namespace lumora::shop
