// SPDX-License-Identifier: MIT
#include "sensor_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <utility>

// Gives each test a fresh temporary folder and runs the command with it as the working folder, so
// that a test decides what the sensor path holds. SetUp stores the folder's name in one variable
// that the path helpers and run_build read, so they work only between SetUp and TearDown. The
// other helpers build the exact text that a run is compared with.
const std::string fixture_sensor = FIXTURE_SENSOR;

// Wrapped in string_view so that the characters are compared; == on two literals would compare
// their addresses.
const char *const fixture_io_error =
    std::string_view(FIXTURE_LIBC) == "musl" ? "I/O error" : "Input/output error";

const char *const fixture_name_too_long =
    std::string_view(FIXTURE_LIBC) == "musl" ? "Filename too long" : "File name too long";

namespace {

// The words of a list that CMake passed joined with '|'.
std::vector<std::string> split_words(const std::string &joined) {
    std::vector<std::string> words;
    // "a|b" gives "a", then start is 2 and gives "b". An empty list gives no words, and a trailing
    // '|' adds no empty one.
    for (size_t start = 0; start < joined.size();) {
        size_t end = joined.find('|', start);
        end = end == std::string::npos ? joined.size() : end;
        words.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The running test's folder.
std::string test_folder;

std::string zone_folder() {
    return test_folder + "/" + fixture_sensor.substr(0, fixture_sensor.rfind('/'));
}

} // namespace

const std::vector<std::string> target_emulator = split_words(TARGET_EMULATOR);

std::string readout(const std::string &degrees) {
    // The literal is split before the C because a hex escape takes in every hex digit after it,
    // and C is one.
    return "\xEF\x8B\x89 " + degrees + "\xC2\xB0" + "C \n";
}

void expect_reading(const program_result &result, const std::string &degrees) {
    EXPECT_EQ(result.exit_status, 0) << describe(result);
    EXPECT_EQ(result.out, readout(degrees));
    EXPECT_EQ(result.err, "");
}

std::string sensor_error(const std::string &reason) {
    return "zone-temp: " + fixture_sensor + ": " + reason + "\n";
}

std::string sensor_file() {
    return test_folder + "/" + fixture_sensor;
}

void write_sensor(const std::string &content) {
    std::ofstream file(sensor_file(), std::ios::binary | std::ios::trunc);
    file << content;
    // Closing flushes the buffer, so the check below also catches a write that fails only then.
    file.close();
    ASSERT_TRUE(file.good()) << "cannot write " << sensor_file();
}

std::string test_path(const std::string &relative) {
    return test_folder + "/" + relative;
}

program_result run_fixture(std::vector<std::string> args, run_options options) {
    return run_build(FIXTURE_BINARY, std::move(args), std::move(options));
}

program_result run_build(const std::string &binary, std::vector<std::string> args,
                         run_options options) {
    // The binary becomes argv[0], behind which the caller's arguments follow. The emulator and
    // directory set below replace the caller's; the other options pass through.
    args.insert(args.begin(), binary);
    options.emulator = target_emulator;
    options.directory = test_folder;
    return run_program(args, options);
}

void SensorTest::SetUp() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zone-temp-test.XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so pattern then holds the real path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
    test_folder = pattern;
    // mkdtemp makes the folder with mode 0700, and a child run as nobody switches user before it
    // enters the folder.
    ASSERT_EQ(chmod(test_folder.c_str(), 0755), 0) << std::strerror(errno);
    // Folders and files that the unprivileged user can read, whatever umask
    // the suite was started with.
    umask(022);
    // Makes the zone but no sensor file, so a test that writes none gets the missing-file error.
    std::filesystem::create_directories(zone_folder());
}

void SensorTest::TearDown() {
    // With an error code passed in, a failed removal doesn't throw out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(test_folder, ignored);
}

void SensorTest::remove_zone() {
    std::filesystem::remove_all(zone_folder());
}
