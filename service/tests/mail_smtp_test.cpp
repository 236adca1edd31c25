// Mail over SMTP: the message as it travels, a transport talking to a fake
// server on loopback, and the credentials file.
#include "shop/mail_smtp.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shop_fixture.hpp"
#include "test_support.hpp"

namespace lumora::testing {
namespace {

std::string unbase64(const std::string& text) {
    std::string out(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    // DecodeBlock keeps the zero bytes that stood for padding.
    const std::size_t padding = text.ends_with("==") ? 2 : (text.ends_with("=") ? 1 : 0);
    out.resize(out.size() - std::min(out.size(), padding));
    return out;
}

TEST(MailSmtp, TheMessageIsPlainUtf8InBase64WithEncodedHeaders) {
    const shop::Mail mail{"ann@example.com\r\nBcc: victim@example.com",
                          "万特利 订单已发货：ABCDEFGHJKMNPQRS，谢谢惠顾",
                          std::string(100, 'x') + "\n账号----密码", "delivery"};
    const std::string message =
        shop::smtp_message(mail, "Vantry <shop@example.com>", kT0, "MSGID42");

    const std::size_t blank = message.find("\r\n\r\n");
    ASSERT_NE(blank, std::string::npos);
    const std::string headers = message.substr(0, blank + 2);
    EXPECT_NE(headers.find("Date: Sun, 15 Jun 2025 15:06:40 +0000\r\n"), std::string::npos);
    EXPECT_NE(headers.find("From: Vantry <shop@example.com>\r\n"), std::string::npos);
    EXPECT_NE(headers.find("Message-ID: <MSGID42@example.com>\r\n"), std::string::npos);
    EXPECT_NE(headers.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
    // A line break smuggled into an address cannot start a header of its own.
    EXPECT_EQ(headers.find("\r\nBcc:"), std::string::npos) << headers;

    std::smatch subject;
    ASSERT_TRUE(std::regex_search(
        headers, subject,
        std::regex(R"(Subject: ((?:=\?UTF-8\?B\?[A-Za-z0-9+/=]+\?=(?:\r\n )?)+)\r\n)")));
    std::string decoded;
    const std::string words = subject[1].str();
    const std::regex word(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=)");
    int count = 0;
    for (auto it = std::sregex_iterator(words.begin(), words.end(), word);
         it != std::sregex_iterator(); ++it, ++count) {
        const std::string piece = unbase64((*it)[1].str());
        // Each word holds whole characters: it starts on a character's first byte.
        EXPECT_NE(static_cast<unsigned char>(piece.at(0)) & 0xC0U, 0x80U) << count;
        decoded += piece;
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(decoded, mail.subject);

    std::string body;
    std::string encoded = message.substr(blank + 4);
    for (std::size_t at = 0; at < encoded.size();) {
        const std::size_t end = encoded.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - at, 76U);
        body += unbase64(encoded.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(body, mail.body);
}

// Just enough of an SMTP server to take one message, without TLS.
class FakeSmtpServer {
public:
    FakeSmtpServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("fake SMTP server cannot listen");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSmtpServer() {
        shutdown(listener_, SHUT_RDWR);
        finish();
        close(listener_);
    }
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;
    FakeSmtpServer(FakeSmtpServer&&) = delete;
    FakeSmtpServer& operator=(FakeSmtpServer&&) = delete;

    std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
    // Every command line the client sent, and the message after DATA, once
    // the client has closed its connection.
    const std::vector<std::string>& commands() {
        finish();
        return commands_;
    }
    const std::string& data() {
        finish();
        return data_;
    }

private:
    void finish() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void serve() {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        const auto say = [client](std::string_view text) {
            (void)!write(client, text.data(), text.size());
        };
        say("220 fake ESMTP\r\n");
        std::string buffer;
        bool in_data = false;
        char chunk[4096];
        for (ssize_t n; (n = read(client, chunk, sizeof chunk)) > 0;) {
            buffer.append(chunk, static_cast<std::size_t>(n));
            while (true) {
                if (in_data) {
                    const std::size_t end = buffer.find("\r\n.\r\n");
                    if (end == std::string::npos) {
                        break;
                    }
                    data_ = buffer.substr(0, end + 2);
                    buffer.erase(0, end + 5);
                    in_data = false;
                    say("250 OK queued\r\n");
                    continue;
                }
                const std::size_t end = buffer.find("\r\n");
                if (end == std::string::npos) {
                    break;
                }
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                commands_.push_back(line);
                if (line.starts_with("EHLO")) {
                    say("250-fake\r\n250 8BITMIME\r\n");
                } else if (line == "DATA") {
                    in_data = true;
                    say("354 go ahead\r\n");
                } else if (line == "QUIT") {
                    say("221 bye\r\n");
                    break;
                } else {
                    say("250 OK\r\n");
                }
            }
        }
        close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<std::string> commands_;
    std::string data_;
};

TEST(MailSmtp, ATransportHandsTheMessageToTheServer) {
    FakeSmtpServer server;
    const shop::MailTransport transport =
        shop::smtp_transport({server.url(), std::nullopt, "Vantry <shop@example.com>"});
    EXPECT_TRUE(transport(
        {"ann@example.com", "Vantry sign-in code", "Your code is 042917.", "login_code"}));
    const std::vector<std::string>& commands = server.commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "MAIL FROM:<shop@example.com>"),
              commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "RCPT TO:<ann@example.com>"),
              commands.end());
    EXPECT_NE(server.data().find("To: ann@example.com\r\n"), std::string::npos) << server.data();
    EXPECT_NE(
        server.data().find("\r\n\r\n" +
                           std::string("WW91ciBjb2RlIGlzIDA0MjkxNy4=")),  // "Your code is 042917."
        std::string::npos)
        << server.data();
}

TEST(MailSmtp, CredentialsNeverCrossAnUnencryptedConnection) {
    FakeSmtpServer server;  // offers no STARTTLS
    const shop::MailTransport transport = shop::smtp_transport(
        {server.url(), shop::SmtpCredentials{"shop@example.com", "hunter22"}, "shop@example.com"});
    EXPECT_FALSE(transport({"ann@example.com", "s", "b", "login_code"}));
    for (const std::string& command : server.commands()) {
        EXPECT_FALSE(command.starts_with("AUTH")) << command;
        EXPECT_FALSE(command.starts_with("MAIL")) << command;
    }
}

TEST(MailSmtp, CredentialsComeFromTheirFile) {
    const TempDir dir;
    const shop::SmtpCredentials read = shop::read_smtp_credentials(
        dir.write("smtp", "shop@example.com\r\npass word:with$signs\n"));
    EXPECT_EQ(read.user, "shop@example.com");
    EXPECT_EQ(read.password, "pass word:with$signs");
    EXPECT_EQ(shop::default_mail_from(read), "shop@example.com");
    EXPECT_EQ(shop::default_mail_from(shop::SmtpCredentials{"apikey", "x"}), "no-reply@localhost");
    try {
        shop::read_smtp_credentials(dir.write("half", "only-a-user\n"));
        ADD_FAILURE() << "a file without a password line was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("only-a-user"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace lumora::testing
