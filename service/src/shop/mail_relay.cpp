/*
 * Runs the outbox delivery loop. Each round reads at most one batch of due mails in a single store
 * call and hands each mail to the transport between store calls. It then records that mail's
 * success or failure in its own short store call. MailRelay binds the store, transport and clock
 * into a periodic task, and each tick runs one round at the clock's time.
 */
#include "shop/mail_relay.hpp"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "util/log.hpp"

namespace lumora::shop {
namespace {

// A round sends at most this many mails; the rest wait for the next tick.
constexpr int kBatch = 20;

}  // namespace

int relay_mail_once(store::Store& store, const MailTransport& transport, std::int64_t now) {
    const std::vector<OutboxMail> due =
        store.with([now](store::Database& db) { return mail_due(db, now, kBatch); });
    int sent = 0;
    for (const OutboxMail& mail : due) {
        bool ok = false;
        // A transport that throws counts as a failed send, so one bad mail does not end the round.
        try {
            ok = transport(mail.mail);
        } catch (const std::exception& e) {
            util::log_error(std::string("mail transport failed: ") + e.what());
        }
        // The log names the mail by number and kind: its text may hold a
        // code or credentials.
        const std::string name = "mail " + std::to_string(mail.id) + " (" + mail.mail.kind + ")";
        if (ok) {
            // Sent and failed mails are settled one by one, so a crash mid-round leaves only the
            // unsettled ones due again.
            store.with([&](store::Database& db) { mail_sent(db, mail.id); });
            ++sent;
            continue;
        }
        const bool gave_up =
            store.with([&](store::Database& db) { return mail_failed(db, mail.id, now); });
        util::log_warning(name + (gave_up ? " could not be sent; given up"
                                          : " could not be sent; will try again"));
    }
    return sent;
}

MailRelay::MailRelay(store::Store& store, MailTransport transport,
                     std::function<std::int64_t()> clock, std::chrono::milliseconds period)
    : store_(store),
      transport_(std::move(transport)),
      clock_(std::move(clock)),
      task_("mail relay", period, [this] { relay_mail_once(store_, transport_, clock_()); }) {}

}  // namespace lumora::shop
