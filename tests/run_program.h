// SPDX-License-Identifier: MIT
// Runs a program as a child process and collects what it wrote.
#pragma once

#include <string>
#include <vector>

enum class stdout_mode {
    pipe,     // captured
    dev_full, // every write fails with ENOSPC
    closed,   // every write fails with EBADF
    // A non-blocking pipe with room for 8 bytes, less than a whole line: a
    // line written in one call fails with EAGAIN and none of it arrives, a
    // line written in pieces arrives in part.  Captured is what follows the
    // filler.
    full_pipe,
    // A pseudo-terminal whose master side is closed: writes fail with EIO.
    hung_up_terminal,
    // A pipe whose reader has gone before the program starts: a write
    // raises SIGPIPE, or fails with EPIPE where SIGPIPE is ignored.
    reader_gone,
    // A pipe whose reader stays until the program has exited, and then
    // goes without reading: a line fits in the pipe and the write succeeds.
    unread_pipe,
};

// Who the child runs as.  Root reads any file whatever its mode, so a test
// of a refused file runs the command as the unprivileged user "nobody".
enum class run_as { caller, unprivileged };

struct program_result {
    int exit_status = -1; // -1 unless the program exited normally
    int signal = 0;       // the signal that killed it, or 0
    std::string out;
    std::string err;
};

struct run_options {
    std::string input; // standard input
    stdout_mode mode = stdout_mode::pipe;
    run_as user = run_as::caller;
    // A command such as qemu-user and its options, which runs the program.
    std::vector<std::string> emulator;
    std::string directory; // the child's working folder; the caller's when empty
    // The child starts with SIGPIPE ignored, as under a parent that ignores
    // it; otherwise with its default action, whatever the caller's.
    bool ignore_sigpipe = false;
    // The most data memory (RLIMIT_DATA) the program may map, in bytes, or 0
    // for the caller's limit.  It binds whatever runs: under an emulator, the
    // emulator.
    unsigned long data_limit = 0;
    // Seconds after which SIGALRM ends the program, or 0 for no end: a run
    // that would wait for ever fails instead.
    unsigned alarm_seconds = 0;
};

// Runs argv[0] (searched on PATH) with argv, as `options` say, standard error
// captured.  Throws std::runtime_error when the child cannot be set up or the
// program cannot be started, saying which.
program_result run_program(const std::vector<std::string> &argv, const run_options &options = {});

// Whether this process may become the unprivileged user, or why not: a user namespace that maps
// only root (a rootless container) has no such user to switch to.
bool can_drop_privileges(std::string *why);

// Makes a result readable in a failed assertion.
std::string describe(const program_result &result);
