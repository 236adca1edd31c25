/*
 * Signs staff in by mailed code, by password, or directly by account id. Each path runs in its own
 * transaction and ends with a new row from create_admin_session. Refusals after a code or password
 * check commit before returning, so the check's record stays. Unknown addresses go through the
 * same steps as real ones, with verify_password_decoy standing in for a real hash check.
 */
#include "shop/admin_sign_in.hpp"

#include "shop/admin_accounts.hpp"
#include "shop/admin_sessions.hpp"
#include "shop/login_codes.hpp"
#include "shop/mail.hpp"
#include "shop/mail_texts.hpp"
#include "shop/passwords.hpp"

namespace lumora::shop {

std::optional<SignInRefusal> request_admin_code(store::Database& db, std::string_view email,
                                                std::string_view locale, std::int64_t now) {
    store::Transaction tx(db);
    // The code is issued before the address is looked up, so the resend limit and the issue happen
    // for every address alike.
    const std::variant<std::string, ResendTooSoon> issued =
        issue_code(db, email, CodePurpose::Admin, now);
    if (const auto* soon = std::get_if<ResendTooSoon>(&issued)) {
        return SignInRefusal{SignInProblem::CodeSentRecently, soon->wait_ms};
    }
    // Only an address that find_admin_by_email resolves gets mail; for any other address the
    // issued code is committed but never sent.
    if (const std::optional<Admin> admin = find_admin_by_email(db, email)) {
        enqueue_mail(
            db, code_mail(admin->email, std::get<std::string>(issued), CodePurpose::Admin, locale),
            now);
    }
    tx.commit();
    return std::nullopt;
}

std::variant<SignedIn, SignInRefusal> admin_sign_in_with_code(store::Database& db,
                                                              std::string_view email,
                                                              std::string_view code,
                                                              std::int64_t now) {
    store::Transaction tx(db);
    const CodeCheck check = check_code(db, email, CodePurpose::Admin, code, now);
    // The account is looked up only after an accepted code; every other outcome leaves admin
    // empty.
    const std::optional<Admin> admin =
        check == CodeCheck::Accepted ? find_admin_by_email(db, email) : std::nullopt;
    if (!admin) {
        // Commits what check_code recorded, such as a used attempt, before the refusal is
        // returned.
        tx.commit();
        switch (check) {
            case CodeCheck::Wrong:
                return SignInRefusal{SignInProblem::CodeWrong};
            case CodeCheck::Exhausted:
                return SignInRefusal{SignInProblem::CodeExhausted};
            case CodeCheck::Missing:
            case CodeCheck::Accepted:
                // Accepted here means a code nobody was mailed (the address
                // is not staff, or was disabled meanwhile) was guessed.
                break;
        }
        // Missing and the guessed-but-Accepted case give the same answer, so the reply does not
        // show whether the address is staff.
        return SignInRefusal{SignInProblem::CodeMissing};
    }
    SignedIn done{create_admin_session(db, admin->id, now), admin->email};
    tx.commit();
    return done;
}

std::variant<SignedIn, SignInRefusal> admin_sign_in_with_password(store::Database& db,
                                                                  std::string_view email,
                                                                  std::string_view password,
                                                                  std::int64_t now) {
    store::Transaction tx(db);
    // The lockout is checked before any hashing; this return leaves without a commit.
    if (const std::int64_t wait = password_lockout_ms(db, email, now, LockoutScope::Admin);
        wait > 0) {
        return SignInRefusal{SignInProblem::TooManyAttempts, wait};
    }
    const std::optional<Admin> admin = find_admin_by_email(db, email);
    // No account or no stored hash leaves stored empty, and the decoy check then runs instead of
    // verify_password.
    const std::optional<std::string> stored = admin ? admin_password(db, admin->id) : std::nullopt;
    bool matches = false;
    if (stored) {
        matches = verify_password(password, *stored);
    } else {
        verify_password_decoy(password);
    }
    if (!matches) {
        // The failure is recorded under the given address even when no account has it, and
        // committed so it counts toward the lockout.
        record_password_failure(db, email, now, LockoutScope::Admin);
        tx.commit();
        return SignInRefusal{SignInProblem::BadCredentials};
    }
    // A success resets the admin-scope failure count for this address.
    clear_password_failures(db, email, LockoutScope::Admin);
    SignedIn done{create_admin_session(db, admin->id, now), admin->email};
    tx.commit();
    return done;
}

// The inner block finishes the read statement before the session row is written. A missing or
// disabled account returns nothing before any write.
std::optional<SignedIn> open_admin_session(store::Database& db, std::int64_t admin_id,
                                           std::int64_t now) {
    store::Transaction tx(db);
    std::string email;
    {
        store::Statement query =
            db.prepare("SELECT email FROM admin_accounts WHERE id = ?1 AND disabled = 0");
        query.bind_int(1, admin_id);
        if (!query.step()) {
            return std::nullopt;
        }
        email = query.column_text(0);
    }
    SignedIn done{create_admin_session(db, admin_id, now), std::move(email)};
    tx.commit();
    return done;
}

}  // namespace lumora::shop
