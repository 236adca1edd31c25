// An https server on 127.0.0.1 with the test authority's certificate: the
// update image, and the ways a server can fail a download.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "support/test_tls.hpp"

namespace lumora::testing {

// Not a multiple of kChunk, so the last piece is short: nine 64 KiB pieces plus 10176 bytes.
inline constexpr std::size_t kImageBytes = 600000;
inline constexpr std::size_t kChunk = 64 * 1024;

// Each byte is i*7 mod 251, so a dropped, repeated or shifted piece changes the content a test
// compares.
inline std::string image_bytes() {
    std::string body(kImageBytes, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
    return body;
}

// Serves the image and a few broken answers over https on 127.0.0.1.
class LocalServer {
public:
    // Routes are registered, a free loopback port is bound, then listening runs on its own thread.
    // base() and the redirects use the port chosen here.
    explicit LocalServer(const TestCertificates& certs)
        : server_(certs.cert_file.c_str(), certs.key_file.c_str()), body_(image_bytes()) {
        server_.set_logger(
            [this](const httplib::Request&, const httplib::Response&) { requests_.fetch_add(1); });
        // Declares the full length and hands out at most kChunk bytes per call, so the client gets
        // a sized body in 64 KiB pieces.
        server_.Get("/image", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                body_.size(), "application/octet-stream",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const auto n = std::min(kChunk, body_.size() - offset);
                    return sink.write(body_.data() + offset, n);
                });
        });
        server_.Get("/unsized", [this](const httplib::Request&, httplib::Response& res) {
            // Chunked transfer sends no length; done() ends the body once offset reaches its end.
            res.set_chunked_content_provider(
                "application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= body_.size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body_.data() + offset,
                                      std::min(kChunk, body_.size() - offset));
                });
        });
        // Declares the whole image, sends half and hangs up.
        server_.Get("/truncated", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                body_.size(), "application/octet-stream",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // Each call writes a full kChunk, and returning false ends the response.
                    // Offsets 0 to 262144 are written, so 327680 of the 600000 declared bytes
                    // arrive.
                    if (offset >= body_.size() / 2) return false;
                    return sink.write(body_.data() + offset, kChunk);
                });
        });
        // Sends one byte, then nothing until the test ends.
        server_.Get("/stalled", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                body_.size(), "application/octet-stream",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The first call sends one byte. The next call blocks on released_ until the
                    // destructor sets release_, so the client sees a body that stalls after that
                    // byte.
                    if (offset == 0) return sink.write(body_.data(), 1);
                    std::unique_lock lock(mutex_);
                    released_.wait(lock, [this] { return release_; });
                    return false;
                });
        });
        server_.Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
            // Points back at the same port over plain http, although the port speaks only TLS, for
            // testing how the client handles a redirect from https to http.
            res.set_redirect("http://127.0.0.1:" + std::to_string(port_) + "/image");
        });
        server_.Get("/to-https", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(base() + "/image");
        });
        // Bound before the thread starts, so port_ is set before base() or any redirect reads it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing to a server not yet listening, which would then never end.
        while (!server_.is_running()) std::this_thread::yield();
    }
    // Releases a blocked /stalled handler first, so it can return before the server is stopped and
    // its thread joined.
    ~LocalServer() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    const std::string& body() const { return body_; }
    // Counted by the logger once per handled request, letting a test check that nothing was
    // fetched.
    int requests() const { return requests_.load(); }

private:
    httplib::SSLServer server_;
    std::string body_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable released_;
    // Guarded by mutex_ and waited on through released_.
    bool release_ = false;
};

}  // namespace lumora::testing
