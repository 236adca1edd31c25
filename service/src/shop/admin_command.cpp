/*
 * Implements the admin subcommand. parse turns the arguments into a Command (action, normalised
 * address and store path), then run_admin_command opens that store and calls set_admin_disabled or
 * set_up_admin, printing the outcome. A wrong command line answers 2 with the usage text. Failures
 * after parsing, including any std::exception from the filesystem or the store, answer 1 with a
 * one-line message on err.
 */
#include "shop/admin_command.hpp"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>

#include "shop/admin_accounts.hpp"
#include "shop/customers.hpp"
#include "store/store.hpp"

namespace lumora::shop {
namespace {

constexpr int kFailureExit = 1;
constexpr int kUsageExit = 2;

constexpr std::string_view kUsage =
    "usage: lumora-service admin add EMAIL [--db FILE]\n"
    "       lumora-service admin disable EMAIL [--db FILE]\n"
    "\n"
    "  add      create the staff account, or give it a new password (ending its\n"
    "           sessions); the password is printed once\n"
    "  disable  stop the account signing in and end its sessions\n"
    "  --db     the store (default: the one ./lumora run uses)\n";

struct Command {
    std::string action;
    std::string email;
    std::string db_path;
};

// An unset or empty XDG_DATA_HOME means $HOME/.local/share; without HOME the path is relative,
// e.g. ./.local/share/org.lumora.desktop/service/demo.db.
std::string default_store_path() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data != nullptr && *data != '\0') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : ".") + "/.local/share";
    }
    return base + "/org.lumora.desktop/service/demo.db";
}

std::optional<Command> parse(const std::vector<std::string>& args, std::ostream& err) {
    Command command;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--db") {
            // An empty value is refused here because an empty db_path below stands for the default
            // store.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "lumora-service: --db needs a value\n";
                return std::nullopt;
            }
            command.db_path = args[++i];
        } else if (args[i].starts_with("-")) {
            err << "lumora-service: unknown argument: " << args[i] << "\n";
            return std::nullopt;
        } else {
            words.push_back(args[i]);
        }
    }
    // No message of its own here: the caller prints the usage, which is the whole answer for a
    // wrong word count or an unknown action.
    if (words.size() != 2 || (words[0] != "add" && words[0] != "disable")) {
        return std::nullopt;
    }
    command.action = words[0];
    // The normalised form is both checked and used as the account key, while the error echoes the
    // address as typed.
    command.email = normalize_email(words[1]);
    if (!is_plausible_email(command.email)) {
        err << "lumora-service: not an e-mail address: " << words[1] << "\n";
        return std::nullopt;
    }
    if (command.db_path.empty()) {
        command.db_path = default_store_path();
    }
    return command;
}

}  // namespace

int run_admin_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::optional<Command> command = parse(args, err);
    if (!command) {
        err << kUsage;
        return kUsageExit;
    }
    try {
        // A first `admin add` may come before the service ever ran.
        const std::filesystem::path folder = std::filesystem::path(command->db_path).parent_path();
        if (!folder.empty()) {
            std::filesystem::create_directories(folder);
        }
        store::Store store = store::Store::open(command->db_path);
        // parse accepts only "add" and "disable", so everything past this branch is add.
        if (command->action == "disable") {
            const bool found = store.with(
                [&](store::Database& db) { return set_admin_disabled(db, command->email, true); });
            if (!found) {
                err << "lumora-service: no staff account " << command->email << " in "
                    << command->db_path << "\n";
                return kFailureExit;
            }
            out << "staff account disabled: " << command->email << "\n";
            return 0;
        }
        const AdminCredentials credentials = store.with(
            [&](store::Database& db) { return set_up_admin(db, command->email, now_ms()); });
        out << "staff account in " << command->db_path << "\n"
            << "admin: " << credentials.email << "  password: " << credentials.password
            << "  (shown once; run this again for a new one)\n";
        return 0;
    } catch (const std::exception& e) {
        err << "lumora-service: " << e.what() << "\n";
        return kFailureExit;
    }
}

}  // namespace lumora::shop
