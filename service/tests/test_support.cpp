/*
 * Shared test helpers: a fixed sealing key pair, self-deleting temporary folders, a capture of the
 * global log sink, sealing of batch inputs and opening of batch answers, and a live HTTP service
 * on a loopback port. A test usually starts a LiveService and sends inputs sealed with test_key
 * through query or mutate. It then reads the body with open_batch or open_whole_error and splits
 * any error with error_parts. QuietLogs silences the log sink before any test runs. Each
 * LogCapture swaps in its own sink and restores the one it replaced, so nested captures must end
 * in reverse order.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "rpc/error.hpp"
#include "rpc/system_procedures.hpp"

namespace lumora::testing {
namespace {

// Request lines of the servers under test would drown the test output; a
// test that wants them installs its own capture.
class QuietLogs : public ::testing::Environment {
public:
    // Ignoring SIGPIPE makes a write to a connection the peer has closed return an error instead
    // of ending the test process.
    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);
        util::set_log_sink([](util::LogLevel, std::string_view) {});
    }
};
// gtest takes ownership of the environment and runs its SetUp before the first test.
const auto* const kQuietLogs = ::testing::AddGlobalTestEnvironment(new QuietLogs);

}  // namespace

// Built on first use; LiveService seals with it and open_batch opens with it, so both ends agree.
const wire::Key& test_key() {
    static const wire::Key key =
        wire::parse_key("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    return key;
}

const wire::Key& other_key() {
    static const wire::Key key =
        wire::parse_key("ff0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1eff");
    return key;
}

// A random number plus a process-wide atomic counter, so folders made in one run never share a
// name.
TempDir::TempDir() {
    static std::atomic<int> counter = 0;
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("lumora-service-test-" + std::to_string(random()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Missing parent folders are created first, so nested names like page/assets/app.js work; bytes
// are written unchanged in binary mode.
std::filesystem::path TempDir::write(const std::string& relative, std::string_view content) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return file;
}

// The sink lambda holds its own shared_ptr to Lines, and the mutex guards appends from server
// threads against reads in text().
LogCapture::LogCapture() : lines_(std::make_shared<Lines>()) {
    previous_ = util::set_log_sink([lines = lines_](util::LogLevel, std::string_view message) {
        const std::lock_guard lock(lines->mutex);
        lines->text.append(message);
        lines->text.push_back('\n');
    });
}

LogCapture::~LogCapture() { util::set_log_sink(std::move(previous_)); }

std::string LogCapture::text() const {
    const std::lock_guard lock(lines_->mutex);
    return lines_->text;
}

std::string LogCapture::text_once(std::string_view needle) const {
    // Polls every 10 ms for up to 5 seconds; after the deadline the text is returned as it is,
    // with or without the needle.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string now = text();
    while (now.find(needle) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = text();
    }
    return now;
}

// Percent-encodes each byte except letters, digits and - _ . ~ in upper-case hex: a space becomes
// %20 and { becomes %7B.
std::string url_encode_component(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4U]);
            out.push_back(kHex[byte & 0xFU]);
        }
    }
    return out;
}

std::string sealed_inputs(const std::vector<wire::Value>& inputs) {
    nlohmann::json object = nlohmann::json::object();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        object[std::to_string(i)] = wire::seal_value(inputs[i], test_key());
    }
    return object.dump();
}

TestProcedures register_test_procedures(rpc::Router& router) {
    TestProcedures procedures;
    const auto echo = [](const rpc::Context&, const wire::Value& input) { return input; };
    router.query("test.echo", echo);
    router.mutation("test.save", echo);
    router.query("test.fail", [](const rpc::Context&, const wire::Value& input) -> wire::Value {
        const std::string name = input.find("code")->as_text();
        throw rpc::Error(*rpc::code_named(name), input.find("message")->as_text());
    });
    router.query("test.crash", [](const rpc::Context&, const wire::Value&) -> wire::Value {
        throw std::runtime_error("disk quota 93% on /srv");
    });
    router.query("test.throwInt", [](const rpc::Context&, const wire::Value&) -> wire::Value {
        throw 42;  // NOLINT: a handler that breaks the rules on purpose
    });
    // The capture copies the shared_ptr, so inputs land in the vector that the returned
    // TestProcedures holds.
    router.query("test.keep",
                 [kept = procedures.kept_inputs](const rpc::Context&, const wire::Value& input) {
                     kept->push_back(input);
                     return wire::Value(nullptr);
                 });
    return procedures;
}

std::vector<Element> open_batch(const std::string& body) {
    const nlohmann::json parsed = nlohmann::json::parse(body);
    if (!parsed.is_array()) {
        throw std::runtime_error("batch answer is not an array: " + body.substr(0, 200));
    }
    std::vector<Element> elements;
    for (const nlohmann::json& element : parsed) {
        // An element with a result key is a result and anything else an error; result data must
        // have type data, and both kinds hold a sealed string opened with test_key.
        if (element.contains("result")) {
            const nlohmann::json& result = element.at("result");
            if (result.at("type") != "data") {
                throw std::runtime_error("result.type is not data");
            }
            elements.push_back(
                {true, wire::open_value(result.at("data").get<std::string>(), test_key())});
        } else {
            elements.push_back(
                {false, wire::open_value(element.at("error").get<std::string>(), test_key())});
        }
    }
    return elements;
}

wire::Value open_whole_error(const std::string& body) {
    const nlohmann::json parsed = nlohmann::json::parse(body);
    // Only an object with exactly one key, error, counts as a whole-request failure.
    if (!parsed.is_object() || parsed.size() != 1 || !parsed.contains("error")) {
        throw std::runtime_error("not a whole-request error: " + body.substr(0, 200));
    }
    return wire::open_value(parsed.at("error").get<std::string>(), test_key());
}

ErrorParts error_parts(const wire::Value& error) {
    ErrorParts parts;
    // code and message sit at the top; name, httpStatus and an optional path sit under data.
    parts.number = error.find("code")->as_number();
    parts.message = error.find("message")->as_text();
    const wire::Value* data = error.find("data");
    parts.name = data->find("code")->as_text();
    parts.http_status = data->find("httpStatus")->as_number();
    if (const wire::Value* path = data->find("path")) {
        parts.path = path->as_text();
    }
    return parts;
}

LiveService::LiveService(std::optional<std::filesystem::path> web_root,
                         const server::ConnectionLimits& limits)
    : store_(std::make_unique<store::Store>(store::Store::open((dir_.path() / "db").string()))) {
    rpc::register_system_procedures(router_);
    procedures_ = register_test_procedures(router_);
    server::ServiceConfig config;
    config.key = test_key();
    config.web_root = std::move(web_root);
    config.limits = limits;
    service_ = std::make_unique<server::HttpService>(*store_, router_, std::move(config));
    // Port 0 lets the system pick a free port; bind returns it for client() and origin().
    port_ = service_->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { service_->serve(); });
}

LiveService::~LiveService() {
    // stop comes first so that serve returns and join can finish.
    service_->stop();
    thread_.join();
}

httplib::Client LiveService::client() const {
    httplib::Client client("127.0.0.1", port_);
    // URL encoding is off because query already percent-encodes its input, and encoding again
    // would encode it twice.
    client.set_url_encode(false);
    return client;
}

httplib::Result LiveService::query(const std::string& paths,
                                   const std::vector<wire::Value>& inputs) const {
    return client().Get("/rpc/" + paths +
                        "?batch=1&input=" + url_encode_component(sealed_inputs(inputs)));
}

httplib::Result LiveService::mutate(const std::string& paths,
                                    const std::vector<wire::Value>& inputs) const {
    return client().Post("/rpc/" + paths + "?batch=1", sealed_inputs(inputs), "application/json");
}

}  // namespace lumora::testing
