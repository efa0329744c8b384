// SPDX-License-Identifier: MIT
#include "run_program.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The overflow uid and gid, "nobody" and "nogroup" on Debian.
constexpr uid_t nobody = 65534;

// Each write of the filler takes one page of the pipe and leaves 8 bytes of
// it free; once every page is taken, only a write of at most 8 bytes fits.
// The kernel merges a write into the last page while it fits in the page,
// so the chunk follows the machine's page size: 4 KiB, 16 KiB, 64 KiB.
size_t filler_chunk() {
    return static_cast<size_t>(sysconf(_SC_PAGESIZE)) - 8;
}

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
    const std::string chunk(filler_chunk(), 'x');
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

// What the child reports when it cannot go on: the step and its errno.
enum class child_step : int { descriptors, privileges, directory, limits, exec };

struct child_failure {
    child_step step;
    int error;
};

[[noreturn]] void report_failure(int report, child_step step) {
    const child_failure failure{step, errno};
    (void)!write(report, &failure, sizeof failure);
    _exit(127);
}

bool become_nobody() {
    return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
}

struct child_setup {
    int stdin_fd;
    int stdout_fd; // -1: closed
    int stderr_fd;
    bool to_nobody;
    const char *directory; // nullptr: the caller's
    bool ignore_sigpipe;
    unsigned long data_limit; // 0: the caller's
    unsigned alarm_seconds;   // 0: none
};

// In the child: sets up its descriptors, signals, user and folder and runs
// the program, or reports which step failed and exits.
[[noreturn]] void exec_child(char *const argv[], const child_setup &setup, int report) {
    bool ok = dup2(setup.stdin_fd, 0) == 0 && dup2(setup.stderr_fd, 2) == 2;
    ok = ok &&
         (setup.stdout_fd < 0 ? close(1) == 0 || errno == EBADF : dup2(setup.stdout_fd, 1) == 1);
    if (!ok) {
        report_failure(report, child_step::descriptors);
    }
    signal(SIGPIPE, setup.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    if (setup.to_nobody && !become_nobody()) {
        report_failure(report, child_step::privileges);
    }
    if (setup.directory != nullptr && chdir(setup.directory) != 0) {
        report_failure(report, child_step::directory);
    }
    if (setup.data_limit != 0) {
        const rlimit limit{setup.data_limit, setup.data_limit};
        if (setrlimit(RLIMIT_DATA, &limit) != 0) {
            report_failure(report, child_step::limits);
        }
    }
    // An alarm lasts across exec.
    alarm(setup.alarm_seconds);
    execvp(argv[0], argv);
    report_failure(report, child_step::exec);
}

std::string describe_failure(const child_failure &failure, const std::string &program) {
    const std::string reason = std::strerror(failure.error);
    switch (failure.step) {
    case child_step::descriptors:
        return "could not set up the child's descriptors: " + reason;
    case child_step::privileges:
        return "could not become the unprivileged user: " + reason;
    case child_step::directory:
        return "could not enter the working folder: " + reason;
    case child_step::limits:
        return "could not limit the child's data: " + reason;
    case child_step::exec:
        break;
    }
    return "could not run " + program + ": " + reason;
}

} // namespace

program_result run_program(const std::vector<std::string> &argv, const run_options &options) {
    // The input is small enough to sit in the pipe before the child starts,
    // and the child may never read it.
    pipe_fds in = make_pipe();
    check(write(in.write, options.input.data(), options.input.size()) ==
              static_cast<ssize_t>(options.input.size()),
          "write to stdin pipe");
    close(in.write);
    pipe_fds out = make_pipe();
    pipe_fds err = make_pipe();
    pipe_fds report = make_pipe();

    size_t filler = 0;
    int stdout_fd = out.write;
    switch (options.mode) {
    case stdout_mode::pipe:
    case stdout_mode::unread_pipe:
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
    case stdout_mode::reader_gone:
        close(out.read);
        out.read = -1;
        break;
    }

    // The unprivileged user may not search the directories on the program's
    // path, so the program is opened while the test can still reach it and
    // run through the descriptor, which the child inherits: the kernel, or
    // an emulator, opens /proc/self/fd/N whatever the directories allow.
    std::vector<std::string> words = options.emulator;
    words.insert(words.end(), argv.begin(), argv.end());
    int program_fd = -1;
    const bool to_nobody = options.user == run_as::unprivileged;
    if (to_nobody) {
        program_fd = open(argv[0].c_str(), O_RDONLY);
        check(program_fd >= 0, argv[0].c_str());
        words[options.emulator.size()] = "/proc/self/fd/" + std::to_string(program_fd);
    }
    std::vector<char *> args;
    for (std::string &word : words) {
        args.push_back(word.data());
    }
    args.push_back(nullptr);

    const child_setup setup{in.read,
                            stdout_fd,
                            err.write,
                            to_nobody,
                            options.directory.empty() ? nullptr : options.directory.c_str(),
                            options.ignore_sigpipe,
                            options.data_limit,
                            options.alarm_seconds};
    pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        exec_child(args.data(), setup, report.write);
    }
    for (int fd : {in.read, out.write, err.write, report.write, program_fd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (stdout_fd >= 0 && stdout_fd != out.write) {
        close(stdout_fd);
    }

    child_failure failure{};
    bool child_failed = read(report.read, &failure, sizeof failure) == sizeof failure;
    close(report.read);

    program_result result;
    // A full pipe is read only once the child is gone, since reading it any
    // sooner would make room for the line; an unread one never is.
    const bool read_now = filler == 0 && options.mode != stdout_mode::unread_pipe;
    drain(read_now ? out.read : -1, err.read, &result.out, &result.err);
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
    } else if (options.mode == stdout_mode::unread_pipe) {
        close(out.read);
    }
    if (child_failed) {
        throw std::runtime_error(describe_failure(failure, words[0]));
    }
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

bool can_drop_privileges(std::string *why) {
    pipe_fds report = make_pipe();
    pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        if (!become_nobody()) {
            report_failure(report.write, child_step::privileges);
        }
        _exit(0);
    }
    close(report.write);
    child_failure failure{};
    bool failed = read(report.read, &failure, sizeof failure) == sizeof failure;
    close(report.read);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        check(errno == EINTR, "waitpid");
    }
    if (failed) {
        *why = describe_failure(failure, "");
    }
    return !failed;
}

std::string describe(const program_result &result) {
    std::string text = result.signal != 0 ? "killed by signal " + std::to_string(result.signal)
                                          : "exit status " + std::to_string(result.exit_status);
    return text + ", stdout \"" + result.out + "\", stderr \"" + result.err + "\"";
}
