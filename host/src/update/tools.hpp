// How the installer reaches the system's tools: a program by its absolute
// path and an argument list, never a command line built from data. Tests
// put a scripted runner in its place.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumora::update {

struct ToolResult {
    std::optional<std::string> start_error;  // set when the program could not be started
    int exit_code = -1;                      // -1 when it ended by a signal
    std::string out;
    std::string err;
    bool succeeded() const { return !start_error && exit_code == 0; }
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Runs program with args, waits for it and captures both of its outputs.
    virtual ToolResult run(const std::string& program, const std::vector<std::string>& args) = 0;
    // Starts program with args in a session of its own and does not wait.
    // Returns the system's description of the error when it cannot start.
    virtual std::optional<std::string> start_detached(const std::string& program,
                                                      const std::vector<std::string>& args) = 0;
};

// The runner over the system's process calls.
class SystemRunner final : public CommandRunner {
public:
    ToolResult run(const std::string& program, const std::vector<std::string>& args) override;
    std::optional<std::string> start_detached(const std::string& program,
                                              const std::vector<std::string>& args) override;
};

}  // namespace lumora::update
