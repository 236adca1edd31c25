#include "shop/sign_in.hpp"

#include "shop/customers.hpp"
#include "shop/mail.hpp"
#include "shop/mail_texts.hpp"
#include "shop/passwords.hpp"

namespace lumora::shop {
namespace {

SignInRefusal refusal_for(CodeCheck check) {
    switch (check) {
        case CodeCheck::Wrong:
            return {SignInProblem::CodeWrong};
        case CodeCheck::Exhausted:
            return {SignInProblem::CodeExhausted};
        case CodeCheck::Missing:
        case CodeCheck::Accepted:
            break;
    }
    return {SignInProblem::CodeMissing};
}

std::optional<SignInRefusal> broken_rule(std::string_view password) {
    const std::optional<PasswordRuleProblem> problem = check_password_rules(password);
    if (!problem) {
        return std::nullopt;
    }
    return SignInRefusal{*problem == PasswordRuleProblem::TooShort
                             ? SignInProblem::PasswordTooShort
                             : SignInProblem::PasswordTooLong};
}

}  // namespace

std::variant<std::string, SignInRefusal> request_code(store::Database& db, std::string_view email,
                                                      CodePurpose purpose, std::string_view locale,
                                                      std::int64_t now) {
    store::Transaction tx(db);
    const std::variant<std::string, ResendTooSoon> issued = issue_code(db, email, purpose, now);
    if (const auto* soon = std::get_if<ResendTooSoon>(&issued)) {
        return SignInRefusal{SignInProblem::CodeSentRecently, soon->wait_ms};
    }
    enqueue_mail(db, code_mail(email, std::get<std::string>(issued), purpose, locale), now);
    tx.commit();
    return std::string(email);
}

std::variant<SignedIn, SignInRefusal> sign_in_with_code(store::Database& db, std::string_view email,
                                                        std::string_view code, std::int64_t now) {
    store::Transaction tx(db);
    const CodeCheck check = check_code(db, email, CodePurpose::Login, code, now);
    if (check != CodeCheck::Accepted) {
        tx.commit();
        return refusal_for(check);
    }
    const Customer customer = ensure_customer(db, email, now);
    mark_email_verified(db, customer.id);
    SignedIn done{create_session(db, customer.id, now), customer.email};
    tx.commit();
    return done;
}

std::variant<SignedIn, SignInRefusal> sign_in_with_password(store::Database& db,
                                                            std::string_view email,
                                                            std::string_view password,
                                                            std::int64_t now) {
    store::Transaction tx(db);
    if (const std::int64_t wait = password_lockout_ms(db, email, now); wait > 0) {
        return SignInRefusal{SignInProblem::TooManyAttempts, wait};
    }
    const std::optional<Customer> customer = find_customer_by_email(db, email);
    const std::optional<std::string> stored =
        customer ? stored_password(db, customer->id) : std::nullopt;
    bool matches = false;
    if (stored) {
        matches = verify_password(password, *stored);
    } else {
        verify_password_decoy(password);
    }
    if (!matches) {
        record_password_failure(db, email, now);
        tx.commit();
        return SignInRefusal{SignInProblem::BadCredentials};
    }
    clear_password_failures(db, email);
    SignedIn done{create_session(db, customer->id, now), customer->email};
    tx.commit();
    return done;
}

std::variant<SignedIn, SignInRefusal> reset_password(store::Database& db, std::string_view email,
                                                     std::string_view code,
                                                     std::string_view new_password,
                                                     std::int64_t now) {
    // A password that breaks the rules is refused before the code is
    // looked at, so fixing it does not cost a guess.
    if (std::optional<SignInRefusal> broken = broken_rule(new_password)) {
        return *broken;
    }
    const std::string stored = hash_password(new_password);
    store::Transaction tx(db);
    const CodeCheck check = check_code(db, email, CodePurpose::Reset, code, now);
    if (check != CodeCheck::Accepted) {
        tx.commit();
        return refusal_for(check);
    }
    const Customer customer = ensure_customer(db, email, now);
    store_password(db, customer.id, stored);
    mark_email_verified(db, customer.id);
    end_other_sessions(db, customer.id, "");
    clear_password_failures(db, email);
    SignedIn done{create_session(db, customer.id, now), customer.email};
    tx.commit();
    return done;
}

std::optional<SignInRefusal> change_password(store::Database& db, std::int64_t customer_id,
                                             std::string_view session_token,
                                             std::string_view new_password,
                                             std::optional<std::string_view> current,
                                             std::int64_t now) {
    if (std::optional<SignInRefusal> broken = broken_rule(new_password)) {
        return broken;
    }
    store::Transaction tx(db);
    const std::optional<Customer> customer = find_customer(db, customer_id);
    if (!customer) {
        return SignInRefusal{SignInProblem::BadCredentials};
    }
    if (const std::optional<std::string> stored = stored_password(db, customer_id)) {
        if (!current || current->empty()) {
            return SignInRefusal{SignInProblem::CurrentPasswordNeeded};
        }
        // A stolen session must not become a way to guess the password.
        if (const std::int64_t wait = password_lockout_ms(db, customer->email, now); wait > 0) {
            return SignInRefusal{SignInProblem::TooManyAttempts, wait};
        }
        if (!verify_password(*current, *stored)) {
            record_password_failure(db, customer->email, now);
            tx.commit();
            return SignInRefusal{SignInProblem::CurrentPasswordWrong};
        }
    }
    store_password(db, customer_id, hash_password(new_password));
    end_other_sessions(db, customer_id, session_token);
    clear_password_failures(db, customer->email);
    tx.commit();
    return std::nullopt;
}

}  // namespace lumora::shop
