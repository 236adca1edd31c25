/*
 * Runs the installer's tools as child processes with posix_spawn, from an absolute path and an
 * argument vector, so no shell parses the data. run feeds the child /dev/null and sends its stdout
 * and stderr into two close-on-exec pipes. It reads both pipes together until each ends, then
 * reaps the child. start_detached sends all three standard streams to /dev/null, puts the program
 * in a new session and returns without waiting.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "update/tools.hpp"

extern char** environ;

namespace lumora::update {

namespace {

std::string error_text(int code) { return std::generic_category().message(code); }

// The pointers borrow the buffers of program and args, so the vector must not outlive them;
// argv[0] is the program path and a null pointer ends the list.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Reads both pipes to their ends together, so that neither fills up while
// the other is being waited for.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&out, &err};
    int open_count = 2;
    char buffer[16384];
    while (open_count > 0) {
        // A negative timeout waits without limit; an interrupted poll is retried, and any other
        // poll failure leaves the rest unread.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

// Close-on-exec keeps these descriptors out of the child; the dup2 actions give it copies on 1 and
// 2, which do not carry the flag.
bool make_pipe(int fds[2]) {
    if (::pipe(fds) != 0) return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
}

}  // namespace

ToolResult SystemRunner::run(const std::string& program, const std::vector<std::string>& args) {
    ToolResult result;
    int out_pipe[2];
    int err_pipe[2];
    if (!make_pipe(out_pipe)) {
        result.start_error = error_text(errno);
        return result;
    }
    if (!make_pipe(err_pipe)) {
        const int code = errno;
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        result.start_error = error_text(code);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    pid_t pid = -1;
    auto argv = argv_of(program, args);
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent must drop its write ends before draining, or neither pipe would ever reach end of
    // file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (spawned != 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        result.start_error = error_text(spawned);
        return result;
    }
    drain(out_pipe[0], err_pipe[0], result.out, result.err);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports -1, which succeeded() treats as failure.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::optional<std::string> SystemRunner::start_detached(const std::string& program,
                                                        const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0 to 2 open /dev/null, read-only for input and write-only for output, so the
    // child inherits none of this process's standard streams.
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so that it outlives this process and its terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    auto argv = argv_of(program, args);
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number rather than setting errno, so that number goes straight
    // to error_text, as in run.
    if (spawned != 0) return error_text(spawned);
    return std::nullopt;
}

}  // namespace lumora::update
