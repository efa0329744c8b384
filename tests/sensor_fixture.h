// SPDX-License-Identifier: MIT
// The fixture sensor file that the test build of zone-temp reads, and what
// that build prints.
#pragma once

#include "run_program.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

// The path the test build reads, relative to the folder it runs in.
extern const std::string fixture_sensor;

// How the test build's C library words EIO and ENAMETOOLONG: musl and glibc
// differ.
extern const char *const fixture_io_error;
extern const char *const fixture_name_too_long;

// The command that runs the target's programs on this machine (qemu-user for a
// cross build), or nothing.
extern const std::vector<std::string> target_emulator;

// The icon U+F2C9, a space, the degrees, the degree sign, "C", a space, a line feed.
std::string readout(const std::string &degrees);

// Expects a run that printed the line for `degrees`, and nothing else.
void expect_reading(const program_result &result, const std::string &degrees);

// The error line for a sensor file that gives no reading.
std::string sensor_error(const std::string &reason);

// Where the running test's sensor file lies.
std::string sensor_file();

// Replaces the fixture sensor file's content, byte for byte.
void write_sensor(const std::string &content);

// A path in the running test's folder.
std::string test_path(const std::string &relative);

// Runs the test build in the running test's folder with these arguments, as
// `options` say.
program_result run_fixture(std::vector<std::string> args = {}, run_options options = {});

// The same for another build of the command.
program_result run_build(const std::string &binary, std::vector<std::string> args = {},
                         run_options options = {});

// Gives each test a fresh folder of its own in the temporary folder, which
// the unprivileged user can enter, holding an empty fixture zone directory,
// and removes it after the test, whether it passed or failed.
class SensorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    static void remove_zone();
};
