// Wires the platform-neutral parts of the host onto a shell and runs it.
#pragma once

#include "shell/shell.hpp"

namespace lumora::app {

int run_application(shell::Shell& shell, const shell::ShellOptions& options);

// The fatal start-up message: a fixed Chinese sentence and the error's text.
std::string fatal_message(const std::string& error_text);

}  // namespace lumora::app
