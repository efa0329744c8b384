// SPDX-License-Identifier: MIT
// Runs the built command against sensor files written here and checks the
// exact bytes it prints, its standard error and its exit status.

#include "sensor_fixture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Readout = SensorTest;

constexpr char no_reading[] = "no valid temperature (at or below absolute zero)";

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
        // The lowest reading: a thousandth of a degree above absolute zero.
        {"-273149\n", "-273"},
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
        // Absolute zero, -273.15 degrees, and below it: the thermal core's
        // mark of a zone with no valid temperature (THERMAL_TEMP_INVALID) and
        // the lowest int.
        {"-273150\n", no_reading},
        {"-274000\n", no_reading},
        {"-2147483648\n", no_reading},
    };
    for (const error_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sensor holds \"" << c.content << "\"");
        write_sensor(c.content);
        expect_sensor_error(run_fixture(), c.reason);
    }
}

TEST_F(Readout, ReportsAMissingSensorFileOrZone) {
    expect_sensor_error(run_fixture(), "No such file or directory");
    remove_zone();
    expect_sensor_error(run_fixture(), "No such file or directory");
}

TEST_F(Readout, ReportsAFailedRead) {
    // Opening a directory for reading works; reading it fails, as reading a
    // sensor that is not ready does.
    ASSERT_EQ(mkdir(sensor_file().c_str(), 0755), 0) << std::strerror(errno);
    expect_sensor_error(run_fixture(), "Is a directory");
}

// Where the build serves the stream's one allocation from an arena of its
// own, an arena too small for it fails the read, saying so.
TEST_F(Readout, ReportsAFailedAllocation) {
    write_sensor("47250\n");
    const program_result result = run_build(FIXTURE_SMALL_ARENA_BINARY);
    if (std::string(FIXTURE_LINK) == "musl-static-pie") {
        expect_sensor_error(result, "Out of memory");
    } else {
        expect_reading(result, "47"); // the C library's own allocator
    }
}

// Runs the test build on a FIFO at the sensor's path that holds `first` as
// the command starts.  With no `rest`, the writer stays, so that a second
// read would wait for ever, and the alarm ends it; otherwise a writer
// process adds `rest` once the command has taken all of `first`, and leaves.
void run_on_fifo(const std::string &first, const std::string &rest, program_result *result) {
    std::remove(sensor_file().c_str());
    ASSERT_EQ(mkfifo(sensor_file().c_str(), 0644), 0) << std::strerror(errno);
    // Open for reading and writing, the FIFO opens at once, and the
    // command's open finds a writer.
    const int writer = open(sensor_file().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    const bool written =
        write(writer, first.data(), first.size()) == static_cast<ssize_t>(first.size());
    pid_t feeder = -1;
    if (written && !rest.empty()) {
        feeder = fork();
        if (feeder == 0) {
            signal(SIGPIPE, SIG_IGN);
            int unread = 1;
            for (int i = 0; i < 20000 && ioctl(writer, FIONREAD, &unread) == 0 && unread > 0; ++i) {
                usleep(1000);
            }
            _exit(unread == 0 && write(writer, rest.data(), rest.size()) ==
                                     static_cast<ssize_t>(rest.size())
                      ? 0
                      : 1);
        }
    }
    // Where a writer process took the rest, it alone keeps the FIFO open.
    if (feeder > 0) {
        close(writer);
    }
    run_options options;
    options.alarm_seconds = 20;
    if (written && (rest.empty() || feeder > 0)) {
        *result = run_fixture({}, options);
    }
    if (feeder <= 0) {
        close(writer);
    }
    ASSERT_TRUE(written) << std::strerror(errno);
    ASSERT_TRUE(rest.empty() || feeder > 0) << "fork: " << std::strerror(errno);
    if (feeder > 0) {
        int status = 0;
        ASSERT_EQ(waitpid(feeder, &status, 0), feeder) << std::strerror(errno);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the rest was not read: " << describe(*result);
    }
    EXPECT_EQ(result->signal, 0) << describe(*result);
}

struct fifo_case {
    std::string first;
    std::string rest;
    const char *degrees; // nullptr: the reason is reported
    const char *reason;
};

void expect_fifo_cases(const std::vector<fifo_case> &cases) {
    for (const fifo_case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "FIFO holds \"" << c.first << "\", then \"" << c.rest << "\"");
        program_result result;
        run_on_fifo(c.first, c.rest, &result);
        if (c.degrees != nullptr) {
            expect_reading(result, c.degrees);
        } else {
            expect_sensor_error(result, c.reason);
        }
    }
}

// A sysfs attribute comes whole in one read, and what that read brings is
// judged whole, with no read after it when it ends its line.
TEST_F(Readout, JudgesWhatOneReadBringsWithoutReadingAgain) {
    expect_fifo_cases({
        {"47250\n", "", "47", nullptr},
        {"47250\n61000\n", "", nullptr, "not a temperature"},
        // The longest content read, and one byte more, after the line feed
        // and with it.
        {"0000000000000000000000000047250\n", "", "47", nullptr},
        {"0000000000000000000000000047250\n\n", "", nullptr, "not a temperature"},
        {"00000000000000000000000000047250\n", "", nullptr, "not a temperature"},
        // More than the stream's buffer takes in one read.
        {std::string(8192, '4'), "", nullptr, "not a temperature"},
        {"-273150\n", "", nullptr, no_reading},
    });
}

// A read that brings a value short of its line feed is followed by more, to
// the end of the file or past what fits.
TEST_F(Readout, ReadsOnAValueThatHasNotEndedItsLine) {
    expect_fifo_cases({
        {"-5", "000\n", "-5", nullptr},
        {"-0", "00000000000000005000\n", "-5", nullptr},
        {"4725", "0", "47", nullptr},
        // Only a line feed ends the line: other white space reads on.
        {"4725\t", "0\n", nullptr, "not a temperature"},
        {"47", std::string(40, '0') + "\n", nullptr, "not a temperature"},
    });
}

// Whether a data limit set here binds what it runs: qemu-user, where it
// runs the tests, keeps the limits a program sets to itself.
bool data_limits_hold(unsigned long limit) {
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit data{limit, limit};
        _exit(setrlimit(RLIMIT_DATA, &data) == 0 && getrlimit(RLIMIT_DATA, &data) == 0 &&
                      data.rlim_cur == limit
                  ? 0
                  : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The static build's writable data, its arena with it, fits in one page:
// under a data limit of one page it runs, and an allocation that fails
// there is reported as any is; the kernel cannot start it under less.  A
// dynamic build's loader maps the C library's writable data beside the
// program's, more than a page, and the kernel ends its exec.  Where the
// limit would bind an emulator, or not bind at all, the runs are unlimited.
TEST_F(Readout, RunsWithinOnePageOfData) {
    write_sensor("47250\n");
    const bool static_build = std::string(FIXTURE_LINK) == "musl-static-pie";
    const auto page = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
    if (!target_emulator.empty() || !data_limits_hold(page)) {
        expect_reading(run_fixture(), "47");
        const program_result small = run_build(FIXTURE_SMALL_ARENA_BINARY);
        if (static_build) {
            expect_sensor_error(small, "Out of memory");
        } else {
            expect_reading(small, "47");
        }
        return;
    }
    struct limit_case {
        const char *binary;
        unsigned long limit;
        const char *reason; // nullptr: the reading; "": killed as it starts
    };
    std::vector<limit_case> cases;
    if (static_build) {
        cases = {
            {FIXTURE_BINARY, page, nullptr},
            {FIXTURE_SMALL_ARENA_BINARY, page, "Out of memory"},
            {FIXTURE_BINARY, page - 1, ""},
        };
    } else {
        cases = {
            {FIXTURE_BINARY, page, ""},
            {FIXTURE_SMALL_ARENA_BINARY, page, ""},
        };
    }
    for (const limit_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.binary << " under a data limit of " << c.limit);
        run_options options;
        options.data_limit = c.limit;
        const program_result result = run_build(c.binary, {}, options);
        if (c.reason == nullptr) {
            expect_reading(result, "47");
        } else if (*c.reason != '\0') {
            expect_sensor_error(result, c.reason);
        } else {
            EXPECT_EQ(result.signal, SIGSEGV) << describe(result);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "");
        }
    }
}

TEST_F(Readout, ReportsARefusedSensorFile) {
    // Root reads the file whatever its mode, so root runs the command as nobody.
    run_options options;
    options.user = geteuid() == 0 ? run_as::unprivileged : run_as::caller;
    std::string why;
    if (options.user == run_as::unprivileged && !can_drop_privileges(&why)) {
        GTEST_SKIP() << "root here cannot run the command as another user, and root reads the "
                        "file whatever its mode: "
                     << why;
    }
    // The same user reads the same file while its mode lets it.
    write_sensor("47250\n");
    expect_reading(run_fixture({}, options), "47");
    ASSERT_EQ(chmod(sensor_file().c_str(), 0), 0) << std::strerror(errno);
    expect_sensor_error(run_fixture({}, options), "Permission denied");
}

TEST_F(Readout, IgnoresArgumentsAndStandardInput) {
    write_sensor("47250\n");
    const std::vector<std::string> argument_lists[] = {
        {"--help"}, {"-h", "--version"}, {"3"}, {"/etc/passwd"}, {""}};
    for (const auto &args : argument_lists) {
        SCOPED_TRACE(testing::Message()
                     << "with " << args.size() << " argument(s), first \"" << args[0] << "\"");
        run_options options;
        options.input = "61000\n";
        expect_reading(run_fixture(args, options), "47");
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
        // Standard output is fully buffered whatever it is, so the print only
        // fills the buffer and the write fails in the flush, in every build:
        // each case here catches a missing flush check.
        {stdout_mode::dev_full, "No space left on device"},
        {stdout_mode::closed, "Bad file descriptor"},
        // Nothing of the line may reach a pipe that has no room for all of it.
        {stdout_mode::full_pipe, "Resource temporarily unavailable"},
        // A terminal too, where a line buffer would have written at the line
        // feed.
        {stdout_mode::hung_up_terminal, fixture_io_error},
    };
    for (const write_case &c : cases) {
        SCOPED_TRACE(c.reason);
        run_options options;
        options.mode = c.mode;
        program_result result = run_fixture({}, options);
        EXPECT_EQ(result.exit_status, 1) << describe(result);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("zone-temp: write error: ") + c.reason + "\n");
    }
}

TEST_F(Readout, EndsAsEveryCommandDoesWhenThePipeReaderLeaves) {
    write_sensor("47250\n");
    struct pipe_case {
        const char *what;
        stdout_mode mode;
        bool ignore_sigpipe;
        int exit_status; // -1: killed by SIGPIPE
        const char *err;
    };
    const pipe_case cases[] = {
        {"reader already gone", stdout_mode::reader_gone, false, -1, ""},
        {"reader closes after the write, unread", stdout_mode::unread_pipe, false, 0, ""},
        {"reader gone, SIGPIPE ignored", stdout_mode::reader_gone, true, 1,
         "zone-temp: write error: Broken pipe\n"},
    };
    for (const pipe_case &c : cases) {
        SCOPED_TRACE(c.what);
        run_options options;
        options.mode = c.mode;
        options.ignore_sigpipe = c.ignore_sigpipe;
        program_result result = run_fixture({}, options);
        EXPECT_EQ(result.exit_status, c.exit_status) << describe(result);
        EXPECT_EQ(result.signal, c.exit_status < 0 ? SIGPIPE : 0) << describe(result);
        EXPECT_EQ(result.err, c.err);
    }
}

// The default build reads the real sysfs path.  A private mount namespace
// lays a tmpfs over the thermal class so the test controls what it holds;
// the mount that holds the thermal class is made private first (tests/lib.sh),
// which works also in a plain chroot, where / is no mount point.
class DefaultBuild : public ::testing::Test {
  protected:
    const std::string sensor = DEFAULT_SENSOR;
    const std::string zone = sensor.substr(0, sensor.rfind('/'));
    const std::string mount_point = zone.substr(0, zone.rfind('/'));

    // Runs the script in a mount namespace of its own, with $1 the folder to
    // mount over, $2 the zone, $3 the sensor, and after them the command
    // that runs the default build.
    std::vector<std::string> in_namespace(const std::string &script) const {
        std::vector<std::string> argv = {"unshare"};
        if (geteuid() != 0) {
            argv.insert(argv.end(), {"--user", "--map-root-user"});
        }
        argv.insert(argv.end(),
                    {"--mount", "--propagation", "unchanged", "sh", "-c",
                     "name=DefaultBuild && . \"$0/lib.sh\" && private_tmpfs \"$1\" && " + script,
                     TESTS_DIR, mount_point, zone, sensor});
        argv.insert(argv.end(), target_emulator.begin(), target_emulator.end());
        argv.push_back(DEFAULT_BINARY);
        return argv;
    }

    void SetUp() override {
        struct stat st;
        if (stat(mount_point.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            GTEST_SKIP() << mount_point << " does not exist here to mount over";
        }
        program_result probe;
        try {
            probe = run_program(in_namespace("true"));
        } catch (const std::runtime_error &error) {
            GTEST_SKIP() << "no private mount namespace here: " << error.what();
        }
        if (probe.exit_status != 0) {
            GTEST_SKIP() << "no private mount namespace here: " << describe(probe);
        }
    }
};

TEST_F(DefaultBuild, ReadsTheCompiledInSensorPath) {
    program_result result = run_program(
        in_namespace("mkdir -p \"$2\" && echo 61999 > \"$3\" && shift 3 && exec \"$@\""));
    expect_reading(result, "61");
}

TEST_F(DefaultBuild, NamesTheCompiledInPathWhenTheZoneIsMissing) {
    program_result result = run_program(in_namespace("shift 3 && exec \"$@\""));
    EXPECT_EQ(result.exit_status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "zone-temp: " + sensor + ": No such file or directory\n");
}

} // namespace
