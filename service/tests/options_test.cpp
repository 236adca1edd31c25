// The command line, the key file, and the executable itself.
#include "server/options.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "server/key_file.hpp"
#include "test_support.hpp"

extern char** environ;

namespace lumora::server {
namespace {

using lumora::testing::TempDir;

struct OptionsCase {
    std::string name;
    std::vector<std::string> args;
    std::string error;  // empty when accepted
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class ServiceOptions : public ::testing::TestWithParam<OptionsCase> {};

const std::vector<std::string> kRequired{"--port", "8787", "--db", "s.db", "--seal-key-file", "k"};

std::vector<std::string> required_and(std::vector<std::string> extra) {
    std::vector<std::string> args = kRequired;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

TEST_P(ServiceOptions, AcceptOrExplain) {
    const ParseResult result = parse_options(GetParam().args);
    if (GetParam().error.empty()) {
        EXPECT_TRUE(std::holds_alternative<Options>(result));
    } else {
        ASSERT_TRUE(std::holds_alternative<UsageError>(result));
        EXPECT_EQ(std::get<UsageError>(result).message, GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServiceOptions,
    ::testing::Values(
        OptionsCase{"Minimal", kRequired, ""},
        OptionsCase{"Everything",
                    required_and({"--demo", "--web-root", "web/dist", "--host", "::1"}), ""},
        OptionsCase{"OtherLoopback", required_and({"--host", "127.0.0.2"}), ""},
        OptionsCase{"Downloads", required_and({"--downloads", "/srv/installers"}), ""},
        OptionsCase{"DownloadsWithoutFolder", required_and({"--downloads"}),
                    "--downloads needs a value"},
        OptionsCase{"DemoDelays",
                    required_and({"--demo", "--demo-settle-seconds", "0", "--demo-fulfil-seconds",
                                  "86400"}),
                    ""},
        OptionsCase{"DemoDelayNotANumber", required_and({"--demo-settle-seconds", "soon"}),
                    "--demo-settle-seconds must be a number of seconds from 0 to 86400"},
        OptionsCase{"DemoDelayNegative", required_and({"--demo-fulfil-seconds", "-1"}),
                    "--demo-fulfil-seconds must be a number of seconds from 0 to 86400"},
        OptionsCase{"RemoteAllowed", required_and({"--host", "0.0.0.0", "--allow-remote"}), ""},
        OptionsCase{"RemoteRefused", required_and({"--host", "0.0.0.0"}),
                    "--host 0.0.0.0 is not a loopback address; add --allow-remote to listen on it"},
        OptionsCase{"LanRefused", required_and({"--host", "192.168.1.5"}),
                    "--host 192.168.1.5 is not a loopback address; add --allow-remote to listen "
                    "on it"},
        OptionsCase{"NameRefused", required_and({"--host", "example.com"}),
                    "--host example.com is not a loopback address; add --allow-remote to listen "
                    "on it"},
        OptionsCase{"NoPort", {"--db", "s.db", "--seal-key-file", "k"}, "--port is required"},
        OptionsCase{"NoDb", {"--port", "1", "--seal-key-file", "k"}, "--db is required"},
        OptionsCase{"NoKey", {"--port", "1", "--db", "s.db"}, "--seal-key-file is required"},
        OptionsCase{"PortText", {"--port", "http"}, "--port must be a number from 0 to 65535"},
        OptionsCase{"PortTooBig", {"--port", "65536"}, "--port must be a number from 0 to 65535"},
        OptionsCase{"PortNegative", {"--port", "-1"}, "--port must be a number from 0 to 65535"},
        OptionsCase{"PortTrailing", {"--port", "80x"}, "--port must be a number from 0 to 65535"},
        OptionsCase{"ValueMissing", {"--port", "1", "--db"}, "--db needs a value"},
        OptionsCase{"Unknown", required_and({"--verbose"}), "unknown argument: --verbose"},
        OptionsCase{
            "SmtpServer",
            required_and({"--smtp-url", "smtps://mail.example.com:465", "--smtp-credentials-file",
                          "/etc/lumora/smtp", "--smtp-from", "Vantry <shop@example.com>"}),
            ""},
        OptionsCase{"SmtpLocalRelay", required_and({"--smtp-url", "smtp://127.0.0.1:2525"}), ""},
        OptionsCase{"SmtpOtherScheme", required_and({"--smtp-url", "https://mail.example.com"}),
                    "--smtp-url must start with smtp:// or smtps://"},
        OptionsCase{"SmtpPasswordInUrl",
                    required_and({"--smtp-url", "smtps://shop:secret@mail.example.com"}),
                    "--smtp-url must not carry a user or password; put them in "
                    "--smtp-credentials-file"},
        OptionsCase{"SmtpNoServer", required_and({"--smtp-url", "smtp://"}),
                    "--smtp-url needs a server name"},
        OptionsCase{"SmtpCredentialsAlone",
                    required_and({"--smtp-credentials-file", "/etc/lumora/smtp"}),
                    "--smtp-credentials-file and --smtp-from need --smtp-url"}),
    [](const auto& info) { return info.param.name; });

TEST(ServiceOptions, ReadsEveryValue) {
    const ParseResult result =
        parse_options(required_and({"--demo", "--web-root", "dist", "--host", "localhost"}));
    const Options& options = std::get<Options>(result);
    EXPECT_EQ(options.port, 8787);
    EXPECT_EQ(options.db_path, "s.db");
    EXPECT_EQ(options.seal_key_file, "k");
    EXPECT_TRUE(options.demo);
    EXPECT_EQ(options.web_root, "dist");
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_FALSE(options.allow_remote);
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse_options({"--help"})));
}

constexpr std::string_view kKeyHex =
    "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

struct KeyCase {
    std::string name;
    std::string content;
    bool accepted;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ServiceKeyFile : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ServiceKeyFile, AcceptsOnly64HexCharacters) {
    const TempDir dir;
    const std::string file = dir.write("seal.key", GetParam().content).string();
    if (GetParam().accepted) {
        EXPECT_EQ(load_key_file(file), lumora::testing::test_key());
        return;
    }
    try {
        load_key_file(file);
        ADD_FAILURE() << "accepted a bad key";
    } catch (const KeyFileError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(file), std::string::npos) << message;
        EXPECT_NE(message.find("64 hexadecimal"), std::string::npos) << message;
        // The content, even a near-key, never appears in the message.
        if (GetParam().content.size() > 8) {
            EXPECT_EQ(message.find(GetParam().content.substr(0, 8)), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServiceKeyFile,
    ::testing::Values(
        KeyCase{"Plain", std::string(kKeyHex), true},
        KeyCase{"WithNewline", std::string(kKeyHex) + "\n", true},
        KeyCase{"Padded", "  \t" + std::string(kKeyHex) + " \r\n", true},
        KeyCase{"UpperCase", "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
                true},
        KeyCase{"Short", std::string(kKeyHex.substr(0, 62)), false},
        KeyCase{"Long", std::string(kKeyHex) + "00", false},
        KeyCase{"NotHex", "zz" + std::string(kKeyHex.substr(2)), false},
        KeyCase{"SpaceInside",
                std::string(kKeyHex.substr(0, 32)) + " " + std::string(kKeyHex.substr(32)), false},
        KeyCase{"Empty", "", false}, KeyCase{"Huge", std::string(100000, 'a'), false}),
    [](const auto& info) { return info.param.name; });

TEST(ServiceKeyFile, AMissingFileIsNamed) {
    try {
        load_key_file("/nonexistent/seal.key");
        ADD_FAILURE() << "read a missing file";
    } catch (const KeyFileError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot read the seal key file /nonexistent/seal.key");
    }
}

// The built executable, started as a child process.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> all{LUMORA_SERVICE_EXE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        argv.reserve(all.size() + 1);
        for (std::string& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const int rc =
            posix_spawn(&pid_, LUMORA_SERVICE_EXE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            throw std::runtime_error("cannot start " LUMORA_SERVICE_EXE);
        }
        output_ = fdopen(out[0], "r");
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ != nullptr) {
            fclose(output_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&&) = delete;
    Child& operator=(Child&&) = delete;

    // The next line of stdout or stderr, without its newline; "" at the end.
    std::string line() {
        std::string text;
        for (int c = fgetc(output_); c != EOF && c != '\n'; c = fgetc(output_)) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }
    std::string rest() {
        std::string text;
        for (int c = fgetc(output_); c != EOF; c = fgetc(output_)) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }
    void signal(int number) const { kill(pid_, number); }
    // Exit status, or -1 when it did not exit normally.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

struct RefusedStartCase {
    std::string name;
    std::string key_content;  // "-" for no key file at all
    std::vector<std::string> extra;
    std::string expected_output;
};

void PrintTo(const RefusedStartCase& c, std::ostream* os) { *os << c.name; }

class ServiceExecutableRefuses : public ::testing::TestWithParam<RefusedStartCase> {};

TEST_P(ServiceExecutableRefuses, WithExitStatus2AndAClearMessage) {
    const TempDir dir;
    const RefusedStartCase& c = GetParam();
    const std::string key_file = (dir.path() / "seal.key").string();
    if (c.key_content != "-") {
        dir.write("seal.key", c.key_content);
    }
    std::vector<std::string> args{
        "--port", "0", "--db", (dir.path() / "s.db").string(), "--seal-key-file", key_file};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Child child(args);
    const std::string output = child.rest();
    EXPECT_EQ(child.wait(), 2);
    EXPECT_NE(output.find(c.expected_output), std::string::npos) << output;
    EXPECT_EQ(output.find("listening"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServiceExecutableRefuses,
    ::testing::Values(
        RefusedStartCase{"MissingKey", "-", {}, "cannot read the seal key file"},
        RefusedStartCase{"BadKey", "not a key", {}, "must hold exactly 64 hexadecimal characters"},
        RefusedStartCase{
            "RemoteHost", std::string(kKeyHex), {"--host", "0.0.0.0"}, "not a loopback address"},
        RefusedStartCase{"NoSuchWebRoot",
                         std::string(kKeyHex),
                         {"--web-root", "/nonexistent/dist"},
                         "is not a folder"},
        RefusedStartCase{
            "NoSmtpCredentials",
            std::string(kKeyHex),
            {"--smtp-url", "smtp://127.0.0.1:25", "--smtp-credentials-file", "/nonexistent/smtp"},
            "cannot read the user and password lines of /nonexistent/smtp"}),
    [](const auto& info) { return info.param.name; });

TEST(ServiceExecutable, AnnouncesItsAddressAnswersAndStopsOnSigterm) {
    const TempDir dir;
    const std::string key_file = dir.write("seal.key", std::string(kKeyHex) + "\n").string();
    Child child({"--port", "0", "--db", (dir.path() / "s.db").string(), "--seal-key-file", key_file,
                 "--demo"});

    std::string line = child.line();
    // Log lines (demo seeding) may come first.
    while (!line.empty() && !line.starts_with("lumora-service listening on ")) {
        line = child.line();
    }
    const std::string prefix = "lumora-service listening on http://127.0.0.1:";
    ASSERT_TRUE(line.starts_with(prefix)) << line;
    const int port = std::stoi(line.substr(prefix.size()));

    httplib::Client client("127.0.0.1", port);
    const httplib::Result version = client.Get("/api/app/version");
    ASSERT_TRUE(version);
    EXPECT_EQ(nlohmann::json::parse(version->body).at("version"), "1.7.4");
    const httplib::Result ping = client.Get(
        "/rpc/system.ping?batch=1&input=" +
        lumora::testing::url_encode_component(lumora::testing::sealed_inputs({wire::Value()})));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->status, 200);

    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(), 0);
}

// The demo customer's password is made up on the first demo run, shown once,
// and works.
TEST(ServiceExecutable, ADemoRunShowsItsDemoCustomerOnce) {
    const TempDir dir;
    const std::string key_file = dir.write("seal.key", std::string(kKeyHex) + "\n").string();
    const std::vector<std::string> args{
        "--port",          "0",      "--db",  (dir.path() / "s.db").string(),
        "--seal-key-file", key_file, "--demo"};
    // The lines up to the listening line, and the port.
    const auto start = [](Child& child) {
        std::vector<std::string> lines;
        for (std::string line = child.line(); !line.empty(); line = child.line()) {
            lines.push_back(line);
            if (line.starts_with("lumora-service listening on ")) {
                break;
            }
        }
        return lines;
    };
    std::string password;
    {
        Child child(args);
        const std::vector<std::string> lines = start(child);
        ASSERT_FALSE(lines.empty());
        const std::regex shown(R"(demo customer: demo@lumora\.example  password: (\S+) .*)");
        std::smatch match;
        for (const std::string& line : lines) {
            if (std::regex_match(line, match, shown)) {
                password = match[1].str();
            }
        }
        ASSERT_FALSE(password.empty()) << lines.size();
        const std::string listening = lines.back();
        const int port = std::stoi(listening.substr(listening.rfind(':') + 1));
        httplib::Client client("127.0.0.1", port);
        const httplib::Result login =
            client.Post("/rpc/account.loginWithPassword?batch=1",
                        lumora::testing::sealed_inputs(
                            {wire::Value::object({{"email", wire::Value("demo@lumora.example")},
                                                  {"password", wire::Value(password)}})}),
                        "application/json");
        ASSERT_TRUE(login);
        const std::vector<lumora::testing::Element> answer =
            lumora::testing::open_batch(login->body);
        ASSERT_EQ(answer.size(), 1U);
        EXPECT_TRUE(answer[0].ok);
        child.signal(SIGTERM);
        EXPECT_EQ(child.wait(), 0);
    }
    Child again(args);
    for (const std::string& line : start(again)) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
    }
    again.signal(SIGTERM);
    EXPECT_EQ(again.wait(), 0);
}

}  // namespace
}  // namespace lumora::server
