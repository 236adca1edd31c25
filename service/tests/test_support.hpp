// Shared pieces of the service tests: a fixed key, temporary folders, a real
// server on an ephemeral loopback port, and helpers to seal and read batches.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "rpc/router.hpp"
#include "server/http_service.hpp"
#include "store/store.hpp"
#include "util/log.hpp"
#include "wire/seal.hpp"

namespace lumora::testing {

const wire::Key& test_key();
// A different key, for seals the service must refuse.
const wire::Key& other_key();

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir(TempDir&&) = delete;
    TempDir& operator=(TempDir&&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& relative, std::string_view content) const;

private:
    std::filesystem::path path_;
};

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    LogCapture(LogCapture&&) = delete;
    LogCapture& operator=(LogCapture&&) = delete;

    std::string text() const;
    // The text once a line holding `needle` has been written, or as it is
    // after a few seconds: the service logs a request after answering it, so
    // a client may hold the answer before the line exists.
    std::string text_once(std::string_view needle) const;

private:
    struct Lines {
        std::mutex mutex;
        std::string text;
    };
    std::shared_ptr<Lines> lines_;
    util::LogSink previous_;
};

std::string url_encode_component(std::string_view text);

// {"0": seal(v0), "1": seal(v1), ...} as JSON text.
std::string sealed_inputs(const std::vector<wire::Value>& inputs);

// Procedures used only by the tests, registered beside system.ping:
//   test.echo (query) and test.save (mutation) return their input;
//   test.fail (query) throws rpc::Error with input {code, message};
//   test.crash (query) throws std::runtime_error("disk quota 93% on /srv");
//   test.throwInt (query) throws an int;
//   test.keep (query) stores its input in kept_inputs and returns null.
struct TestProcedures {
    std::shared_ptr<std::vector<wire::Value>> kept_inputs =
        std::make_shared<std::vector<wire::Value>>();
};
TestProcedures register_test_procedures(rpc::Router& router);

// An opened batch element: either a result or an error value.
struct Element {
    bool ok = false;
    wire::Value value;
};
// Parses a batch answer body (a JSON array) and opens every element.
std::vector<Element> open_batch(const std::string& body);
// Parses a whole-request failure body ({"error": sealed}) and opens it.
wire::Value open_whole_error(const std::string& body);

// The error value's parts, for comparisons.
struct ErrorParts {
    double number = 0;
    std::string message;
    std::string name;
    double http_status = 0;
    std::optional<std::string> path;
};
ErrorParts error_parts(const wire::Value& error);

// A real service on 127.0.0.1 and an ephemeral port, over a store in a
// temporary folder.
class LiveService {
public:
    explicit LiveService(std::optional<std::filesystem::path> web_root = std::nullopt,
                         const server::ConnectionLimits& limits = {});
    ~LiveService();
    LiveService(const LiveService&) = delete;
    LiveService& operator=(const LiveService&) = delete;
    LiveService(LiveService&&) = delete;
    LiveService& operator=(LiveService&&) = delete;

    int port() const { return port_; }
    store::Store& store() { return *store_; }
    const TestProcedures& procedures() const { return procedures_; }
    httplib::Client client() const;
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // GET /rpc/<paths>?batch=1&input=<sealed inputs>.
    httplib::Result query(const std::string& paths, const std::vector<wire::Value>& inputs) const;
    // POST /rpc/<paths>?batch=1 with the sealed inputs as body.
    httplib::Result mutate(const std::string& paths, const std::vector<wire::Value>& inputs) const;

private:
    TempDir dir_;
    std::unique_ptr<store::Store> store_;
    rpc::Router router_;
    TestProcedures procedures_;
    std::unique_ptr<server::HttpService> service_;
    int port_ = 0;
    std::thread thread_;
};

// /api/public/runtime-config for a store that holds no site switch, with
// `changes` laid over it.
inline nlohmann::json published_config(const nlohmann::json& changes = nlohmann::json::object()) {
    nlohmann::json config{{"auditMode", false},       {"customerServiceEnabled", true},
                          {"adsEnabled", true},       {"adsHomeEnabled", true},
                          {"adsDetailEnabled", true}, {"agentEnabled", false}};
    config.update(changes);
    return config;
}

}  // namespace lumora::testing
