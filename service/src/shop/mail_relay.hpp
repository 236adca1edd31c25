// Sends what waits in the outbox, when the service has somewhere to send it
// (an SMTP server, see mail_smtp.hpp). A background thread looks every
// period; a mail that fails is tried again later and given up after a few
// attempts (mail.hpp). Sending happens outside the store's lock, so a slow
// mail server never holds up a request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "shop/mail.hpp"
#include "store/store.hpp"

namespace lumora::shop {

// Hands one mail to the mail server; true when the server took it.
using MailTransport = std::function<bool(const Mail&)>;

// One round: sends every mail due at `now` and answers how many went out.
int relay_mail_once(store::Store& store, const MailTransport& transport, std::int64_t now);

class MailRelay {
public:
    // Starts at once and then runs every `period`. The store must outlive
    // the relay.
    MailRelay(store::Store& store, MailTransport transport, std::function<std::int64_t()> clock,
              std::chrono::milliseconds period);
    ~MailRelay();
    MailRelay(const MailRelay&) = delete;
    MailRelay& operator=(const MailRelay&) = delete;
    MailRelay(MailRelay&&) = delete;
    MailRelay& operator=(MailRelay&&) = delete;

    // Waits for a round under way to finish; safe to call twice.
    void stop();

private:
    void run();

    store::Store& store_;
    MailTransport transport_;
    std::function<std::int64_t()> clock_;
    std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lumora::shop
