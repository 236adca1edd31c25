// `lumora-service admin ...`: staff accounts from the command line, the only
// way to make one outside a demo store.
//
//   admin add EMAIL [--db PATH]      create the account, or give it a new
//                                    password; the password is printed once
//   admin disable EMAIL [--db PATH]  stop it signing in (add enables it again)
//
// Without --db the store is the one `./lumora run` keeps
// ($XDG_DATA_HOME or ~/.local/share, then org.lumora.desktop/service/demo.db).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumora::shop {

// args are those after "admin". Answers the exit status: 0 done, 1 failed,
// 2 the command line was wrong (with the usage on err).
int run_admin_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lumora::shop
