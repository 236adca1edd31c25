// Sends what waits in the outbox, when the service has somewhere to send it
// (an SMTP server, see mail_smtp.hpp). A background thread looks every
// period; a mail that fails is tried again later and given up after a few
// attempts (mail.hpp). Sending happens outside the store's lock, so a slow
// mail server never holds up a request.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "shop/mail.hpp"
#include "store/store.hpp"
#include "util/periodic_task.hpp"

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

    // Waits for a round under way to finish; safe to call twice.
    void stop() { task_.stop(); }

private:
    store::Store& store_;
    MailTransport transport_;
    std::function<std::int64_t()> clock_;
    util::PeriodicTask task_;  // last: its thread uses the members above
};

}  // namespace lumora::shop
