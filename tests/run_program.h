// Runs a program as a child process and collects what it wrote.
#pragma once

#include <string>
#include <vector>

enum class stdout_mode { pipe, dev_full, closed };

struct program_result {
    int exit_status = -1; // -1 unless the program exited normally
    int signal = 0;       // the signal that killed it, or 0
    std::string out;
    std::string err;
};

// Runs argv[0] (searched on PATH) with argv, standard input holding `input`, standard output as
// `mode` says and standard error captured.
program_result run_program(const std::vector<std::string> &argv, const std::string &input = "",
                           stdout_mode mode = stdout_mode::pipe);

// Makes a result readable in a failed assertion.
std::string describe(const program_result &result);
