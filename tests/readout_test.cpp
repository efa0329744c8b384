// SPDX-License-Identifier: MIT
// Runs the built command against sensor files written here and checks the
// exact bytes it prints, its standard error and its exit status.

#include "sensor_fixture.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Readout = SensorTest;

void expect_reading(const program_result &result, const std::string &degrees) {
    EXPECT_EQ(result.exit_status, 0) << describe(result);
    EXPECT_EQ(result.out, readout(degrees));
    EXPECT_EQ(result.err, "");
}

void expect_sensor_error(const program_result &result, const std::string &reason) {
    EXPECT_EQ(result.exit_status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, sensor_error(reason));
}

TEST_F(Readout, PrintsTheExactBytesOfTheLine) {
    write_sensor("47250\n");
    program_result result = run_fixture();
    EXPECT_EQ(result.exit_status, 0) << describe(result);
    EXPECT_EQ(result.out, "\xEF\x8B\x89\x20\x34\x37\xC2\xB0\x43\x20\x0A");
    EXPECT_EQ(result.err, "");
}

TEST_F(Readout, ShowsWholeDegreesTruncatedTowardZero) {
    struct reading_case {
        const char *content;
        const char *degrees;
    };
    const reading_case cases[] = {
        {"47250\n", "47"},
        {"47999\n", "47"},
        {"10000\n", "10"},
        {"99999\n", "99"},
        {"9500\n", "9"},
        {"999\n", "0"},
        {"0\n", "0"},
        {"100000\n", "100"},
        {"125750\n", "125"},
        {"-500\n", "0"},
        {"-999\n", "0"},
        {"-1000\n", "-1"},
        {"-5000\n", "-5"},
        {"-15500\n", "-15"},
        {"2147483647\n", "2147483"},
        {"-2147483648\n", "-2147483"},
        // The kernel's forms: with and without the line feed, and CR LF.
        {"47250", "47"},
        {"47250\r\n", "47"},
        {"+47250\n", "47"},
        {"047250\n", "47"},
        {" 47250 \n", "47"},
        // The longest content read: 32 bytes.
        {"0000000000000000000000000047250\n", "47"},
    };
    for (const reading_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sensor holds \"" << c.content << "\"");
        write_sensor(c.content);
        expect_reading(run_fixture(), c.degrees);
    }
}

TEST_F(Readout, ReportsTextThatIsNoTemperature) {
    struct error_case {
        std::string content;
        const char *reason;
    };
    const error_case cases[] = {
        {"", "empty file"},
        {"\n", "not a temperature"},
        {"abc\n", "not a temperature"},
        {"-\n", "not a temperature"},
        {"+ 47250\n", "not a temperature"},
        {"47250x\n", "not a temperature"},
        {"47 250\n", "not a temperature"},
        {"47.25\n", "not a temperature"},
        {"0x1F\n", "not a temperature"},
        {"47250\n61000\n", "not a temperature"},
        {std::string("47") + '\0' + "250\n", "not a temperature"},
        // One byte more than the longest content read.
        {"00000000000000000000000000047250\n", "not a temperature"},
        {std::string(4096, '4'), "not a temperature"},
        {"2147483648\n", "temperature out of range"},
        {"-2147483649\n", "temperature out of range"},
        {"99999999999999999999\n", "temperature out of range"},
    };
    for (const error_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sensor holds \"" << c.content << "\"");
        write_sensor(c.content);
        expect_sensor_error(run_fixture(), c.reason);
    }
}

TEST_F(Readout, ReportsAMissingSensorFile) {
    expect_sensor_error(run_fixture(), "No such file or directory");
}

TEST_F(Readout, ReportsAMissingZone) {
    remove_zone();
    expect_sensor_error(run_fixture(), "No such file or directory");
}

TEST_F(Readout, ReportsAFailedRead) {
    // Opening a directory for reading works; reading it fails, as reading a
    // sensor that is not ready does.
    ASSERT_EQ(mkdir(fixture_sensor.c_str(), 0755), 0) << std::strerror(errno);
    expect_sensor_error(run_fixture(), "Is a directory");
}

TEST_F(Readout, ReportsPermissionDenied) {
    write_sensor("47250\n");
    ASSERT_EQ(chmod(fixture_sensor.c_str(), 0), 0) << std::strerror(errno);
    // Root reads the file whatever its mode, so root runs the command as nobody.
    const run_as user = geteuid() == 0 ? run_as::unprivileged : run_as::caller;
    std::string why;
    if (user == run_as::unprivileged && !can_drop_privileges(&why)) {
        GTEST_SKIP() << "root here cannot run the command as another user, and root reads the "
                        "file whatever its mode: "
                     << why;
    }
    expect_sensor_error(run_fixture({}, "", stdout_mode::pipe, user), "Permission denied");
}

TEST_F(Readout, IgnoresArgumentsAndStandardInput) {
    write_sensor("47250\n");
    const std::vector<std::string> argument_lists[] = {
        {"--help"}, {"-h", "--version"}, {"3"}, {"/etc/passwd"}, {""}};
    for (const auto &args : argument_lists) {
        SCOPED_TRACE(testing::Message()
                     << "with " << args.size() << " argument(s), first \"" << args[0] << "\"");
        expect_reading(run_fixture(args, "61000\n"), "47");
    }
}

TEST_F(Readout, ReadsTheSensorAfreshOnEveryRun) {
    write_sensor("47250\n");
    expect_reading(run_fixture(), "47");
    write_sensor("61000\n");
    expect_reading(run_fixture(), "61");
}

TEST_F(Readout, ReportsALineThatCouldNotBeWritten) {
    write_sensor("47250\n");
    struct write_case {
        stdout_mode mode;
        const char *reason;
    };
    const write_case cases[] = {
        // Standard output is fully buffered here: the flush fails.
        {stdout_mode::dev_full, "No space left on device"},
        {stdout_mode::closed, "Bad file descriptor"},
        // Nothing of the line may reach a pipe that has no room for all of it.
        {stdout_mode::full_pipe, "Resource temporarily unavailable"},
        // A terminal is line buffered: the print itself fails, and the flush
        // that follows has nothing left to write.
        {stdout_mode::hung_up_terminal, fixture_io_error},
    };
    for (const write_case &c : cases) {
        SCOPED_TRACE(c.reason);
        program_result result = run_fixture({}, "", c.mode);
        EXPECT_EQ(result.exit_status, 1) << describe(result);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("zone-temp: write error: ") + c.reason + "\n");
    }
}

// The default build reads the real sysfs path.  A private mount namespace
// lays a tmpfs over the thermal class so the test controls what it holds.
class DefaultBuild : public ::testing::Test {
  protected:
    const std::string sensor = DEFAULT_SENSOR;
    const std::string zone = sensor.substr(0, sensor.rfind('/'));
    const std::string mount_point = zone.substr(0, zone.rfind('/'));

    std::vector<std::string> in_namespace(const std::string &script) const {
        std::vector<std::string> argv = {"unshare"};
        if (geteuid() != 0) {
            argv.insert(argv.end(), {"--user", "--map-root-user"});
        }
        // After the script's three paths: the command that runs the default build.
        argv.insert(argv.end(), {"--mount", "sh", "-c", script, "sh", mount_point, zone, sensor});
        argv.insert(argv.end(), target_emulator.begin(), target_emulator.end());
        argv.push_back(DEFAULT_BINARY);
        return argv;
    }

    void SetUp() override {
        struct stat st;
        if (stat(mount_point.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            GTEST_SKIP() << mount_point << " does not exist here to mount over";
        }
        program_result probe = run_program(in_namespace("mount -t tmpfs zone-temp \"$1\""));
        if (probe.exit_status != 0) {
            GTEST_SKIP() << "no private mount namespace here: " << describe(probe);
        }
    }
};

TEST_F(DefaultBuild, ReadsTheCompiledInSensorPath) {
    program_result result =
        run_program(in_namespace("mount -t tmpfs zone-temp \"$1\" && mkdir -p \"$2\" && echo 61999 "
                                 "> \"$3\" && shift 3 && exec \"$@\""));
    expect_reading(result, "61");
}

TEST_F(DefaultBuild, NamesTheCompiledInPathWhenTheZoneIsMissing) {
    program_result result =
        run_program(in_namespace("mount -t tmpfs zone-temp \"$1\" && shift 3 && exec \"$@\""));
    EXPECT_EQ(result.exit_status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "zone-temp: " + sensor + ": No such file or directory\n");
}

} // namespace
