#include "run_program.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
}

struct pipe_fds {
    int read = -1;
    int write = -1;
};

pipe_fds make_pipe() {
    int fds[2];
    check(pipe2(fds, O_CLOEXEC) == 0, "pipe2");
    return {fds[0], fds[1]};
}

// Reads both pipes to their end together, so neither can fill and stall the child.
void drain(int out_fd, int err_fd, std::string *out, std::string *err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string *sinks[2] = {out, err};
    int open_count = 2;
    while (open_count > 0) {
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        check(ready >= 0, "poll");
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

} // namespace

program_result run_program(const std::vector<std::string> &argv, const std::string &input,
                           stdout_mode mode) {
    // The input is small enough to sit in the pipe before the child starts,
    // and the child may never read it.
    pipe_fds in = make_pipe();
    check(write(in.write, input.data(), input.size()) == static_cast<ssize_t>(input.size()),
          "write to stdin pipe");
    close(in.write);
    pipe_fds out = make_pipe();
    pipe_fds err = make_pipe();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
    switch (mode) {
    case stdout_mode::pipe:
        posix_spawn_file_actions_adddup2(&actions, out.write, 1);
        break;
    case stdout_mode::dev_full:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case stdout_mode::closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    }
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);

    std::vector<char *> args;
    for (const std::string &arg : argv) {
        args.push_back(const_cast<char *>(arg.c_str()));
    }
    args.push_back(nullptr);

    pid_t pid = 0;
    int spawn_error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in.read);
    close(out.write);
    close(err.write);
    if (spawn_error != 0) {
        close(out.read);
        close(err.read);
        errno = spawn_error;
        check(false, argv[0].c_str());
    }

    program_result result;
    drain(out.read, err.read, &result.out, &result.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        check(errno == EINTR, "waitpid");
    }
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::string describe(const program_result &result) {
    std::string text = result.signal != 0 ? "killed by signal " + std::to_string(result.signal)
                                          : "exit status " + std::to_string(result.exit_status);
    return text + ", stdout \"" + result.out + "\", stderr \"" + result.err + "\"";
}
