// SPDX-License-Identifier: MIT
// Runs the builds that find their sensor at run time (a device's chip, an
// NVMe drive's chip by its PCI folder, an ACPI zone by its ACPI device, a
// zone by type, a chip by name and label) on a fixture machine laid out as
// the kernel lays out sysfs: each device under sys/devices, the class
// entries as links to them.  "Rebooting" lays the same devices again with
// other numbers.  Each sensor has a value of its own, so a build that read
// another sensor would show it.

#include "fake_machine.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The fixture machine's folders, relative to the test's folder.
const std::string device = std::string(FIXTURE_DEVICE).substr(1); // k10temp's PCI device
const std::string device_name = "/" + device + "/hwmon/hwmon*/temp2_input=Tdie";
const std::string nvme_device = std::string(FIXTURE_NVME).substr(1);
const std::string nvme_name = "/" + nvme_device + "/nvme/nvme*/hwmon*/temp1_input";
const std::string acpi = std::string(FIXTURE_ACPI).substr(1); // the acpitz zone's device
const std::string acpi_name = "acpi-zone:\\_TZ_.CPUZ";
const std::string acpi_found = "./sys/bus/acpi/devices/LNXTHERM:00/thermal_zone/temp";
const std::string gpu = "sys/devices/pci0000:00/0000:00:08.1/0000:05:00.0";
const std::string zone_name = "thermal-zone:x86_pkg_temp";
const std::string chip_name = "hwmon-chip:nvme/temp1_input=Composite";
const std::string no_label_name = "/" + device + "/hwmon/hwmon*/temp3_input=";

class Lookup : public FakeMachine {
  protected:
    // An AMD laptop with an Intel-named zone for the zone build: the order
    // in which one boot or another loads the drivers numbers them.
    static void boot(int which) {
        shutdown();
        const std::vector<int> zones =
            which == 1 ? std::vector<int>{0, 1, 2} : std::vector<int>{2, 0, 1};
        // A BIOS update declares one more ACPI zone ahead of the CPU's,
        // which takes its device's number.
        const std::string acpi_device = which == 1 ? acpi : acpi.substr(0, acpi.size() - 1) + "1";
        acpi_link(acpi_device, zone(zones[0], "acpitz", "40000\n"), "\\_TZ_.CPUZ");
        if (which == 2) {
            acpi_link(acpi, zone(3, "acpitz", "20000\n"), "\\_TZ_.NEWZ");
        }
        zone(zones[1], "x86_pkg_temp", "61000\n");
        zone(zones[2], "iwlwifi_1", "33000\n");
        fs::create_directories(test_path("sys/class/thermal/cooling_device0"));
        const std::vector<int> chips =
            which == 1 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{3, 0, 2, 1};
        const std::string acpitz_zone =
            "sys/devices/virtual/thermal/thermal_zone" + std::to_string(zones[0]);
        chip(chips[0], acpitz_zone, false, "acpitz", "temp1", "", "40000\n");
        chip(chips[1], device, true, "k10temp", "temp1", "Tctl", "73500\n");
        write_file(device + "/hwmon/hwmon" + std::to_string(chips[1]) + "/temp2_input", "53500\n");
        write_file(device + "/hwmon/hwmon" + std::to_string(chips[1]) + "/temp2_label", "Tdie\n");
        write_file(device + "/hwmon/hwmon" + std::to_string(chips[1]) + "/temp3_input", "63500\n");
        chip(chips[2], gpu, true, "amdgpu", "temp1", "edge", "45000\n");
        // The drive's controller is numbered too.
        const std::string nvme = nvme_device + "/nvme/nvme" + std::to_string(which - 1);
        chip(chips[3], nvme, false, "nvme", "temp1", "Composite", "37850\n");
    }

    static std::string nvme_folder() {
        return nvme_device + "/nvme/nvme0";
    }
};

struct build_case {
    const char *what;
    const char *binary;
    const char *degrees;
};

const build_case builds[] = {
    {"a device's chip", FIXTURE_DEVICE_BINARY, "53"},
    {"a zone by its type", FIXTURE_ZONE_BINARY, "61"},
    {"a chip by its name and label", FIXTURE_CHIP_BINARY, "37"},
    {"an NVMe drive's chip by its PCI folder", FIXTURE_NVME_BINARY, "37"},
    {"an ACPI zone by its namespace path", FIXTURE_ACPI_BINARY, "40"},
    {"an ACPI zone by its namespace path, found by a scan", FIXTURE_ACPI_SCAN_BINARY, "40"},
    {"a device's chip input with no label", FIXTURE_NO_LABEL_BINARY, "63"},
};

void expect_error(const program_result &result, const std::string &line) {
    EXPECT_EQ(result.exit_status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "zone-temp: " + line + "\n");
}

TEST_F(Lookup, ReadsTheSameSensorAfterAReboot) {
    for (const build_case &c : builds) {
        SCOPED_TRACE(c.what);
        boot(1);
        expect_reading(run_build(c.binary), c.degrees);
        boot(2);
        expect_reading(run_build(c.binary), c.degrees);
    }
}

TEST_F(Lookup, FailsWhereTheSensorIsGone) {
    boot(1);
    // The drivers not loaded: the device has no hwmon folder, no zone has
    // the type, no chip the name.
    fs::remove_all(test_path(device + "/hwmon"));
    fs::remove_all(test_path("sys/devices/virtual/thermal/thermal_zone1"));
    fs::remove(test_path("sys/class/thermal/thermal_zone1"));
    fs::remove_all(test_path(nvme_folder()));
    fs::remove(test_path("sys/class/hwmon/hwmon3"));
    fs::remove_all(test_path("sys/devices/virtual/thermal/thermal_zone0"));
    expect_error(run_build(FIXTURE_DEVICE_BINARY), device_name + ": No such file or directory");
    expect_error(run_build(FIXTURE_NVME_BINARY),
                 nvme_name + ": no NVMe controller in its device's nvme folder");
    expect_error(run_build(FIXTURE_ACPI_BINARY), acpi_found + ": No such file or directory");
    expect_error(run_build(FIXTURE_ZONE_BINARY), zone_name + ": no thermal zone of this type");
    expect_error(run_build(FIXTURE_CHIP_BINARY),
                 chip_name + ": no hwmon chip of this name with this label");
    // A Super I/O chip's firmware moved another source to the input: the
    // run names the label it found, read whole, and the input that has the
    // wanted one now, which only an input's label can say.
    boot(1);
    write_file(device + "/hwmon/hwmon1/curr1_label", "Tdie\n");
    const struct {
        const char *temp1; // temp1_label
        const char *temp2; // temp2_label, the input's; nullptr: none
        const char *shown;
    } moved[] = {
        {"Tctl\n", "SYSTIN\n", "'SYSTIN'"},
        {"Tdie\n", "SYSTIN\n", "'SYSTIN'"},
        {"Tdie\n", "Tdie\t", "'Tdie\t'"},
        {"Tdie\n", "Tdie ", "'Tdie '"},
        {"Tdie\n", "Tdie \n", "'Tdie '"},
        {"Tdie\n", "Tdie\nSYSTIN\n", "'Tdie\nSYSTIN'"},
        {"Tctl\n", "Tdie\nSYSTIN\n", "'Tdie\nSYSTIN'"},
        {"Tdie\n", "\n", "none"},
        {"Tdie\n", nullptr, "none"},
    };
    for (const auto &c : moved) {
        SCOPED_TRACE(c.temp2 == nullptr ? "no label" : c.temp2);
        write_file(device + "/hwmon/hwmon1/temp1_label", c.temp1);
        fs::remove(test_path(device + "/hwmon/hwmon1/temp2_label"));
        if (c.temp2 != nullptr) {
            write_file(device + "/hwmon/hwmon1/temp2_label", c.temp2);
        }
        const bool to_temp1 = std::string(c.temp1) == "Tdie\n";
        expect_error(run_build(FIXTURE_DEVICE_BINARY),
                     device_name + ": its input's label is now " + c.shown +
                         ", and was 'Tdie' when it was built" +
                         (to_temp1 ? "; that label is now temp1_input's" : ""));
    }
    // An input that had no label: an empty one is none, one that appears
    // is not the input it was built for.
    write_file(device + "/hwmon/hwmon1/temp3_label", "\n");
    expect_reading(run_build(FIXTURE_NO_LABEL_BINARY), "63");
    write_file(device + "/hwmon/hwmon1/temp3_label", "CPU\n");
    expect_error(run_build(FIXTURE_NO_LABEL_BINARY),
                 no_label_name + ": its input now has the label 'CPU', and had none when it was "
                                 "built");
    // A chip by name whose label moved says where it went.
    write_file(nvme_folder() + "/hwmon3/temp1_label", "Sensor 1\n");
    write_file(nvme_folder() + "/hwmon3/temp12_label", "Composite\n");
    expect_error(run_build(FIXTURE_CHIP_BINARY),
                 chip_name + ": its input's label is now 'Sensor 1', and was 'Composite' when it "
                             "was built; that label is now temp12_input's");
    fs::remove_all(test_path(device + "/hwmon/hwmon1"));
    // A device whose hwmon folder is there, empty.
    fs::create_directories(test_path(device + "/hwmon"));
    expect_error(run_build(FIXTURE_DEVICE_BINARY),
                 device_name + ": no hwmon chip in its device's hwmon folder");
    // No class folder at all.
    fs::remove_all(test_path("sys/class"));
    expect_error(run_build(FIXTURE_ZONE_BINARY), zone_name + ": No such file or directory");
    expect_error(run_build(FIXTURE_CHIP_BINARY), chip_name + ": No such file or directory");
}

TEST_F(Lookup, RefusesToChooseBetweenCandidates) {
    boot(1);
    // A second chip in the device's folder, a second zone of the type, a
    // second drive: numbers sorted as numbers, not as text.
    chip(10, device, true, "k10temp", "temp2", "Tdie", "99000\n");
    zone(10, "x86_pkg_temp", "99000\n");
    chip(11, nvme_device + "/nvme/nvme1", false, "nvme", "temp1", "Composite", "99000\n");
    // A second chip under the drive's controller.
    chip(12, nvme_folder(), false, "nvme", "temp1", "Composite", "99000\n");
    expect_error(run_build(FIXTURE_DEVICE_BINARY),
                 device_name + ": more than one hwmon chip in its device's hwmon folder: hwmon1 "
                               "hwmon10");
    expect_error(run_build(FIXTURE_ZONE_BINARY),
                 zone_name + ": more than one thermal zone of this type: thermal_zone1 "
                             "thermal_zone10");
    expect_error(run_build(FIXTURE_CHIP_BINARY),
                 chip_name + ": more than one hwmon chip of this name with this label: hwmon3 "
                             "hwmon11 hwmon12");
    expect_error(run_build(FIXTURE_NVME_BINARY),
                 nvme_name + ": more than one NVMe controller in its device's nvme folder: nvme0 "
                             "nvme1");
    fs::remove_all(test_path(nvme_device + "/nvme/nvme1"));
    expect_error(run_build(FIXTURE_NVME_BINARY),
                 nvme_name + ": more than one hwmon chip in its device's folder: hwmon3 hwmon12");
}

TEST_F(Lookup, NamesEightCandidatesAndCountsTheRest) {
    boot(1);
    std::string named = "thermal_zone1";
    for (int number = 20; number < 27; ++number) {
        zone(number, "x86_pkg_temp", "99000\n");
        named += " thermal_zone" + std::to_string(number);
    }
    expect_error(run_build(FIXTURE_ZONE_BINARY),
                 zone_name + ": more than one thermal zone of this type: " + named);
    zone(27, "x86_pkg_temp", "99000\n");
    expect_error(run_build(FIXTURE_ZONE_BINARY),
                 zone_name + ": more than one thermal zone of this type: " + named + " and 1 more");
    // Whatever order the folder lists them in, the lowest eight are named:
    // a lower one takes the place of the highest, a higher one is counted.
    for (int number : {5, 28, 29}) {
        zone(number, "x86_pkg_temp", "99000\n");
    }
    expect_error(run_build(FIXTURE_ZONE_BINARY),
                 zone_name + ": more than one thermal zone of this type: thermal_zone1 " +
                     "thermal_zone5 thermal_zone20 thermal_zone21 thermal_zone22 thermal_zone23 " +
                     "thermal_zone24 thermal_zone25 and 4 more");
    // A folder longer than one listing's buffer, as on a machine of 48 or
    // more CPUs: every entry is counted.
    for (int number = 100; number < 160; ++number) {
        zone(number, "x86_pkg_temp", "99000\n");
    }
    expect_error(run_build(FIXTURE_ZONE_BINARY),
                 zone_name + ": more than one thermal zone of this type: thermal_zone1 " +
                     "thermal_zone5 thermal_zone20 thermal_zone21 thermal_zone22 thermal_zone23 " +
                     "thermal_zone24 thermal_zone25 and 64 more");
}

TEST_F(Lookup, PassesOverWhatIsNotItsSensor) {
    boot(1);
    // Another drive, in another PCI device, whose input has another label, a
    // zone whose type only begins with the one wanted, entries that are no
    // zone, chip or controller.
    chip(12, "sys/devices/pci0000:00/0000:00:02.5/0000:03:00.0/nvme/nvme1", false, "nvme", "temp1",
         "Sensor 1", "99000\n");
    zone(13, "x86_pkg_temp2", "99000\n");
    fs::create_directories(test_path("sys/class/hwmon/hwmonx"));
    write_file("sys/class/hwmon/hwmonx/name", "nvme\n");
    write_file("sys/class/hwmon/hwmonx/temp1_label", "Composite\n");
    write_file("sys/class/hwmon/hwmonx/temp1_input", "99000\n");
    fs::create_directories(test_path(device + "/hwmon/power"));
    fs::create_directories(test_path(nvme_folder() + "/power"));
    for (const build_case &c : builds) {
        SCOPED_TRACE(c.what);
        expect_reading(run_build(c.binary), c.degrees);
    }
}

TEST_F(Lookup, ReportsAFoundSensorThatHoldsNoTemperature) {
    boot(1);
    fs::remove(test_path(device + "/hwmon/hwmon1/temp2_input"));
    expect_error(run_build(FIXTURE_DEVICE_BINARY),
                 "./" + device + "/hwmon/hwmon1/temp2_input: No such file or directory");
    write_file("sys/devices/virtual/thermal/thermal_zone1/temp", "");
    expect_error(run_build(FIXTURE_ZONE_BINARY),
                 "./sys/class/thermal/thermal_zone1/temp: empty file");
    write_file(nvme_folder() + "/hwmon3/temp1_input", "abc\n");
    expect_error(run_build(FIXTURE_CHIP_BINARY),
                 "./sys/class/hwmon/hwmon3/temp1_input: not a temperature");
    expect_error(run_build(FIXTURE_NVME_BINARY),
                 "./" + nvme_folder() + "/hwmon3/temp1_input: not a temperature");
    write_file("sys/devices/virtual/thermal/thermal_zone0/temp", "");
    expect_error(run_build(FIXTURE_ACPI_BINARY), acpi_found + ": empty file");
}

// A label and a path, built in with every byte as data: a quote ends no
// string, a # starts no directive, and no reference to a variable of
// CMake's is expanded; beside each, the sensor an expansion would name.
TEST_F(Lookup, ReadsALabelAndAPathThatWouldBeCodeInTheSource) {
    const std::string label =
        "a\"),puts(\"INJECTED\"),(\"x; echo \\ ${fixture_sensor}@PROJECT_NAME@";
    const std::string expanded =
        "a\"),puts(\"INJECTED\"),(\"x; echo \\ " + fixture_sensor.substr(1) + "zone-temp";
    chip(4, "sys/devices/virtual/hwmon", false, "wmi", "temp1", label, "52000\n");
    chip(5, "sys/devices/virtual/hwmon", false, "wmi", "temp1", expanded, "99000\n");
    expect_reading(run_build(FIXTURE_LABEL_BINARY), "52");
    fs::remove_all(test_path("sys/devices/virtual/hwmon/hwmon4"));
    expect_error(run_build(FIXTURE_LABEL_BINARY),
                 "hwmon-chip:wmi/temp1_input=" + label + ": its input's label is now '" + expanded +
                     "', and was '" + label + "' when it was built");

    const std::string odd = "opt/sensor#1/\"quoted\"\\back/${CMAKE_SYSTEM_NAME}/@PROJECT_NAME@";
    const std::string odd_expanded = "opt/sensor#1/\"quoted\"\\back/Linux/zone-temp";
    for (const std::string &folder : {odd, odd_expanded}) {
        fs::create_directories(test_path(folder));
    }
    write_file(odd + "/temp", "47250\n");
    write_file(odd_expanded + "/temp", "99000\n");
    expect_reading(run_build(FIXTURE_ODD_PATH_BINARY), "47");
    write_file(odd + "/temp", "x\n");
    expect_error(run_build(FIXTURE_ODD_PATH_BINARY), "./" + odd + "/temp: not a temperature");
}

// The longest path there can be, 4095 bytes, is read; one more byte is too
// long, as the kernel could open none.
TEST_F(Lookup, ReadsAPathAsLongAsAPathCanBeAndNoLonger) {
    boot(1);
    expect_reading(run_build(FIXTURE_LONG_ZONE_BINARY), "61");
    fs::remove_all(test_path("sys/devices/virtual/thermal/thermal_zone1"));
    fs::remove(test_path("sys/class/thermal/thermal_zone1"));
    zone(10, "x86_pkg_temp", "62000\n");
    const program_result result = run_build(FIXTURE_LONG_ZONE_BINARY);
    EXPECT_EQ(result.exit_status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "zone-temp: " + zone_name + ": " + fixture_name_too_long + "\n");
    // A chip found by its name, at the longest path, whose input is longer.
    expect_error(run_build(FIXTURE_LONG_CHIP_BINARY),
                 "hwmon-chip:nvme/temp1_input: " + std::string(fixture_name_too_long));
    // A chip's name as long as a run compares, and one byte longer.
    const std::string longest(255, 'n');
    chip(20, "sys/devices/virtual/hwmon", false, longest, "temp1", "", "64000\n");
    expect_reading(run_build(FIXTURE_LONGEST_NAME_BINARY), "64");
    chip(21, "sys/devices/virtual/hwmon", false, longest + "n", "temp1", "", "65000\n");
    expect_error(run_build(FIXTURE_TOO_LONG_NAME_BINARY),
                 "hwmon-chip:" + longest + "n/temp1_input=: " + fixture_name_too_long);
}

// An ACPI zone whose namespace path no device has, or two have, fails
// naming them, as ACPI numbers its devices, in hexadecimal.
TEST_F(Lookup, FindsAnAcpiZoneByItsPathAloneOrFails) {
    boot(1);
    const std::string eleventh = acpi.substr(0, acpi.size() - 2) + "0a";
    acpi_link(eleventh, zone(9, "acpitz", "99000\n"), "\\_TZ_.CPUZ");
    expect_reading(run_build(FIXTURE_ACPI_BINARY), "40");
    expect_error(run_build(FIXTURE_ACPI_SCAN_BINARY),
                 acpi_name + ": more than one ACPI thermal zone of this namespace path: "
                             "LNXTHERM:00 LNXTHERM:0a");
    write_file(acpi + "/path", "\\_TZ_.GFXZ\n");
    expect_reading(run_build(FIXTURE_ACPI_BINARY), "99");
    write_file(eleventh + "/path", "\\_TZ_.CPUZ0\n");
    for (const char *binary : {FIXTURE_ACPI_BINARY, FIXTURE_ACPI_SCAN_BINARY}) {
        expect_error(run_build(binary),
                     acpi_name + ": no ACPI thermal zone of this namespace path");
    }
}

// The command line that runs `binary` from sh after SCRIPT, as the suite
// runs the target's programs: under its emulator, where it has one.
std::vector<std::string> in_shell(const std::string &script, const std::string &binary) {
    // Descriptors the test runner left open are closed, so that the run
    // has only its standard three.
    std::vector<std::string> command = {
        "sh", "-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && " + script + " && exec \"$@\"",
        "sh"};
    std::string emulator = TARGET_EMULATOR;
    for (size_t at = 0; !emulator.empty();
         emulator.erase(0, at == std::string::npos ? at : at + 1)) {
        at = emulator.find('|');
        command.push_back(emulator.substr(0, at));
    }
    command.push_back(binary);
    return command;
}

// A run that cannot open what it must read says the kernel's reason; one
// whose standard input is closed opens its files as descriptor 0 and reads.
TEST_F(Lookup, SaysWhyAnOpenFailsAndReadsWithStandardInputClosed) {
    boot(1);
    run_options here;
    here.directory = test_path(".");
    for (const build_case &c : builds) {
        SCOPED_TRACE(c.what);
        const program_result closed = run_program(in_shell("exec 0<&-", c.binary), here);
        EXPECT_EQ(closed.out, readout(c.degrees)) << describe(closed);
    }
    // An emulator and a dynamic loader need descriptors of their own, so
    // the limit is the command's only where a static build runs natively.
    if (std::string(TARGET_EMULATOR).empty() &&
        std::string(FIXTURE_LINK).find("static") != std::string::npos) {
        const std::string emfile = std::string(FIXTURE_LIBC) == "musl"
                                       ? "No file descriptors available"
                                       : "Too many open files";
        const program_result few = run_program(in_shell("ulimit -n 4", FIXTURE_ZONE_BINARY), here);
        EXPECT_EQ(few.exit_status, 1) << describe(few);
        EXPECT_EQ(few.err, "zone-temp: " + zone_name + ": " + emfile + "\n");
        // One descriptor more is enough: each attribute is closed once read.
        const program_result enough =
            run_program(in_shell("ulimit -n 5", FIXTURE_ZONE_BINARY), here);
        EXPECT_EQ(enough.out, readout("61")) << describe(enough);
    }
}

} // namespace
