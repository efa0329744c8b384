// SPDX-License-Identifier: MIT
#include "sensor_fixture.h"

#include <filesystem>
#include <fstream>
#include <string_view>

const std::string fixture_sensor = FIXTURE_SENSOR;

const char *const fixture_io_error =
    std::string_view(FIXTURE_LIBC) == "musl" ? "I/O error" : "Input/output error";

namespace {

// The words of a list that CMake passed joined with '|'.
std::vector<std::string> split_words(const std::string &joined) {
    std::vector<std::string> words;
    for (size_t start = 0; start < joined.size();) {
        size_t end = joined.find('|', start);
        end = end == std::string::npos ? joined.size() : end;
        words.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

const std::string fixture_zone = fixture_sensor.substr(0, fixture_sensor.rfind('/'));

} // namespace

const std::vector<std::string> target_emulator = split_words(TARGET_EMULATOR);

std::string readout(const std::string &degrees) {
    return "\xEF\x8B\x89 " + degrees + "\xC2\xB0" + "C \n";
}

std::string sensor_error(const std::string &reason) {
    return "zone-temp: " + fixture_sensor + ": " + reason + "\n";
}

void write_sensor(const std::string &content) {
    std::ofstream file(fixture_sensor, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    ASSERT_TRUE(file.good()) << "cannot write " << fixture_sensor;
}

program_result run_fixture(std::vector<std::string> args, const std::string &input,
                           stdout_mode mode, run_as user) {
    args.insert(args.begin(), FIXTURE_BINARY);
    return run_program(args, input, mode, user, target_emulator);
}

void SensorTest::SetUp() {
    remove_zone();
    std::filesystem::create_directories(fixture_zone);
}

void SensorTest::remove_zone() {
    std::filesystem::remove_all(fixture_zone);
}
