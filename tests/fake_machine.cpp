// SPDX-License-Identifier: MIT
#include "fake_machine.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Replaces whatever the file held, but creates no folder: the parent must exist. The close comes
// before the check so that a failed flush counts too. A failed ASSERT leaves only this function,
// and its caller goes on.
void write_file(const std::string &relative, const std::string &content) {
    std::ofstream file(test_path(relative), std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    ASSERT_TRUE(file.good()) << "cannot write " << relative;
}

void link_to(const std::string &entry, const std::string &target) {
    const fs::path from = fs::path(entry).parent_path();
    std::error_code error;
    // From sys/class/thermal, sys/devices/virtual/thermal/thermal_zone0 becomes
    // ../../devices/virtual/thermal/thermal_zone0. The target need not exist, but an entry already
    // there is an error, so a number is reused only once its old link is gone.
    fs::create_symlink(fs::path(target).lexically_relative(from), test_path(entry), error);
    ASSERT_FALSE(error) << entry << ": " << error.message();
}

void FakeMachine::SetUp() {
    SensorTest::SetUp();
    remove_zone();
    shutdown();
}

std::string FakeMachine::zone(int number, const std::string &type, const std::string &temp) {
    const std::string folder = "sys/devices/virtual/thermal/thermal_zone" + std::to_string(number);
    fs::create_directories(test_path(folder));
    write_file(folder + "/type", type + "\n");
    // Written as given, with no line feed added as for the type, so that a test can leave the file
    // empty or malformed.
    write_file(folder + "/temp", temp);
    link_to("sys/class/thermal/thermal_zone" + std::to_string(number), folder);
    return folder;
}

void FakeMachine::acpi_link(const std::string &device, const std::string &zone_folder,
                            const std::string &path) {
    const std::string name = fs::path(device).filename();
    fs::create_directories(test_path(device));
    fs::create_directories(test_path("sys/bus/acpi/devices"));
    link_to(device + "/thermal_zone", zone_folder);
    // "LNXTHERM:" is 9 characters, so LNXTHERM:00 gives \_TZ_.TZ00; without a path, a name shorter
    // than that would make substr throw.
    write_file(device + "/path", (path.empty() ? "\\_TZ_.TZ" + name.substr(9) : path) + "\n");
    link_to("sys/bus/acpi/devices/" + name, device);
}

void FakeMachine::chip(int number, const std::string &parent, bool glue, const std::string &name,
                       const std::string &input, const std::string &label,
                       const std::string &value) {
    const std::string folder = parent + (glue ? "/hwmon" : "") + "/hwmon" + std::to_string(number);
    fs::create_directories(test_path(folder));
    write_file(folder + "/name", name + "\n");
    // An empty value or label leaves its file out, rather than writing an empty one.
    if (!value.empty()) {
        write_file(folder + "/" + input + "_input", value);
    }
    if (!label.empty()) {
        write_file(folder + "/" + input + "_label", label + "\n");
    }
    link_to("sys/class/hwmon/hwmon" + std::to_string(number), folder);
}

void FakeMachine::shutdown() {
    for (const char *folder :
         {"sys/class/thermal", "sys/class/hwmon", "sys/devices", "sys/bus/acpi"}) {
        // Removes the links themselves, not what they lead to; the devices go with sys/devices.
        fs::remove_all(test_path(folder));
        fs::create_directories(test_path(folder));
    }
}
