// SPDX-License-Identifier: MIT
#include "run_program.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The overflow uid and gid, "nobody" and "nogroup" on Debian.
constexpr uid_t nobody = 65534;

// Each write of the filler takes one page of the pipe and leaves 8 bytes of
// it free; once every page is taken, only a write of at most 8 bytes fits.
constexpr size_t filler_chunk = 4096 - 8;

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

// Fills the pipe until not even a whole line fits; returns the bytes written.
size_t fill_pipe(int fd) {
    check(fcntl(fd, F_SETFL, O_NONBLOCK) == 0, "fcntl O_NONBLOCK");
    const std::string chunk(filler_chunk, 'x');
    size_t total = 0;
    while (write(fd, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size())) {
        total += chunk.size();
    }
    check(errno == EAGAIN, "filling the pipe");
    return total;
}

// The slave side of a pseudo-terminal whose master side is already closed.
int hung_up_terminal() {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(master >= 0, "posix_openpt");
    check(grantpt(master) == 0 && unlockpt(master) == 0, "grantpt");
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(slave >= 0, "open the terminal");
    close(master);
    return slave;
}

// Reads the pipes to their end together, so neither can fill and stall the
// child.  A descriptor of -1 is not read.
void drain(int out_fd, int err_fd, std::string *out, std::string *err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string *sinks[2] = {out, err};
    int open_count = (out_fd >= 0 ? 1 : 0) + (err_fd >= 0 ? 1 : 0);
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

// In the child: sets up its descriptors and user and runs the program, or
// writes errno to `report` and exits.
[[noreturn]] void exec_child(char *const argv[], int program_fd, int stdin_fd, int stdout_fd,
                             int stderr_fd, bool to_nobody, int report) {
    bool ok = dup2(stdin_fd, 0) == 0 && dup2(stderr_fd, 2) == 2;
    ok = ok && (stdout_fd < 0 ? close(1) == 0 || errno == EBADF : dup2(stdout_fd, 1) == 1);
    if (ok && to_nobody) {
        ok = setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
    }
    if (ok) {
        // The program was opened while the test could still reach it: the
        // unprivileged user may not search the directories on its path.
        if (program_fd >= 0) {
            fexecve(program_fd, argv, environ);
        } else {
            execvp(argv[0], argv);
        }
    }
    int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

} // namespace

program_result run_program(const std::vector<std::string> &argv, const std::string &input,
                           stdout_mode mode, run_as user) {
    // The input is small enough to sit in the pipe before the child starts,
    // and the child may never read it.
    pipe_fds in = make_pipe();
    check(write(in.write, input.data(), input.size()) == static_cast<ssize_t>(input.size()),
          "write to stdin pipe");
    close(in.write);
    pipe_fds out = make_pipe();
    pipe_fds err = make_pipe();
    pipe_fds report = make_pipe();

    size_t filler = 0;
    int stdout_fd = out.write;
    switch (mode) {
    case stdout_mode::pipe:
        break;
    case stdout_mode::dev_full:
        stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
        check(stdout_fd >= 0, "open /dev/full");
        break;
    case stdout_mode::closed:
        stdout_fd = -1;
        break;
    case stdout_mode::full_pipe:
        filler = fill_pipe(out.write);
        break;
    case stdout_mode::hung_up_terminal:
        stdout_fd = hung_up_terminal();
        break;
    }

    std::vector<char *> args;
    for (const std::string &arg : argv) {
        args.push_back(const_cast<char *>(arg.c_str()));
    }
    args.push_back(nullptr);
    int program_fd = -1;
    if (user == run_as::unprivileged) {
        program_fd = open(args[0], O_RDONLY | O_CLOEXEC);
        check(program_fd >= 0, args[0]);
    }

    pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        exec_child(args.data(), program_fd, in.read, stdout_fd, err.write,
                   user == run_as::unprivileged, report.write);
    }
    for (int fd : {in.read, out.write, err.write, report.write, program_fd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (stdout_fd >= 0 && stdout_fd != out.write) {
        close(stdout_fd);
    }

    int exec_error = 0;
    bool exec_failed = read(report.read, &exec_error, sizeof exec_error) == sizeof exec_error;
    close(report.read);

    program_result result;
    // A full pipe is read only once the child is gone: reading it any sooner
    // would make room for the line.
    drain(filler > 0 ? -1 : out.read, err.read, &result.out, &result.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        check(errno == EINTR, "waitpid");
    }
    if (filler > 0) {
        drain(out.read, -1, &result.out, nullptr);
        // Left whole if the child's writes got in among the filler.
        if (result.out.find_first_not_of('x') >= filler) {
            result.out.erase(0, filler);
        }
    }
    if (exec_failed) {
        errno = exec_error;
        check(false, argv[0].c_str());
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
