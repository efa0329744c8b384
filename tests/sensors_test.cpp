// SPDX-License-Identifier: MIT
// Runs configure's helper on fake machines laid out as the kernel lays out
// sysfs, with the test's folder as their root: which form it builds for a
// setting, what it refuses, what `cpu` picks, and its words.

#include "fake_machine.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string k10temp = "sys/devices/pci0000:00/0000:00:18.3";
const std::string coretemp = "sys/devices/platform/coretemp.0";
const std::string nvme_pci = "sys/devices/pci0000:00/0000:00:02.4/0000:02:00.0";
const std::string acpi_zone0 = "sys/devices/LNXSYSTM:00/LNXSYBUS:01/LNXTHERM:00";
const std::string acpi_zone1 = "sys/devices/LNXSYSTM:00/LNXSYBUS:01/LNXTHERM:01";

struct answers {
    program_result run;
    std::string form;
    std::string label;
    std::string cpu;
    std::string status;
    std::string warnings; // each, and a line feed
    std::string error;
};

std::string read_answer(const std::string &name) {
    std::ifstream file(test_path("answers/" + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

answers ask(const std::string &setting, const std::string &picked = "") {
    fs::remove_all(test_path("answers"));
    fs::create_directories(test_path("answers"));
    answers a;
    a.run = run_build(SENSORS_BINARY, {".", setting, picked, "answers"});
    a.form = read_answer("form");
    a.label = read_answer("label");
    a.cpu = read_answer("cpu");
    a.status = read_answer("status");
    a.error = read_answer("error");
    for (int n = 1; fs::exists(test_path("answers/warning" + std::to_string(n))); ++n) {
        a.warnings += read_answer("warning" + std::to_string(n)) + "\n";
    }
    return a;
}

std::string describe(const answers &a) {
    return ::describe(a.run) + "\nform: " + a.form + "\nstatus: " + a.status +
           "\nwarnings: " + a.warnings + "\nerror: " + a.error;
}

void expect_built_as(const answers &a, const std::string &form) {
    EXPECT_EQ(a.run.exit_status, 0) << describe(a);
    EXPECT_EQ(a.form, form) << describe(a);
    EXPECT_EQ(a.error, "");
}

void expect_refused(const answers &a, const std::string &words) {
    EXPECT_EQ(a.run.exit_status, 1) << describe(a);
    EXPECT_EQ(a.form, "");
    EXPECT_NE(a.error.find(words), std::string::npos) << describe(a);
}

class Sensors : public FakeMachine {
  protected:
    // A laptop: k10temp and an NVMe drive on PCI, coretemp's platform
    // device, an ACPI zone with its chip, and an x86_pkg_temp zone.
    static void laptop() {
        acpi_link(acpi_zone0, zone(0, "acpitz", "40000\n"));
        zone(2, "x86_pkg_temp", "61000\n");
        chip(0, "sys/devices/virtual/thermal/thermal_zone0", false, "acpitz", "temp1", "",
             "40000\n");
        chip(1, k10temp, true, "k10temp", "temp1", "Tctl", "53500\n");
        chip(2, coretemp, true, "coretemp", "temp1", "Package id 0", "47000\n");
        chip(3, nvme_pci + "/nvme/nvme0", false, "nvme", "temp1", "Composite", "37850\n");
        fs::create_directories(test_path("sys/bus/platform/devices"));
        link_to("sys/bus/platform/devices/coretemp.0", coretemp);
    }
};

// Each way of naming a sensor is built as the lasting name of where it leads.
TEST_F(Sensors, BuildsWhereAPathLeadsInItsLastingName) {
    laptop();
    const std::string k10temp_form = "/" + k10temp + "/hwmon/hwmon*/temp1_input";
    const std::string coretemp_form = "/" + coretemp + "/hwmon/hwmon*/temp1_input";
    const std::string nvme_form = "/" + nvme_pci + "/nvme/nvme*/hwmon*/temp1_input";
    const std::string acpi_form = "/" + acpi_zone0 + "/thermal_zone/temp";
    const struct {
        const char *setting;
        std::string form;
    } cases[] = {
        {"/sys/class/hwmon/hwmon1/temp1_input", k10temp_form},
        {"//sys/class/hwmon/hwmon1/temp1_input", k10temp_form},
        {"/sys/./class/hwmon/hwmon1/temp1_input", k10temp_form},
        {"/sys/devices/../class/hwmon/hwmon1/temp1_input", k10temp_form},
        {"/sys/class/hwmon/hwmon1/../hwmon1/temp1_input", k10temp_form},
        {"/sys/bus/platform/devices/coretemp.0/hwmon/hwmon2/temp1_input", coretemp_form},
        {"/sys/devices/platform/coretemp.0/hwmon/hwmon2/temp1_input", coretemp_form},
        {"/sys/class/hwmon/hwmon3/temp1_input", nvme_form},
        {"hwmon-chip:nvme/temp1_input", nvme_form},
        {"/sys/class/thermal/thermal_zone0/temp", acpi_form},
        {"/sys/class/hwmon/hwmon0/temp1_input", acpi_form},
        {"thermal-zone:acpitz", acpi_form},
        {"hwmon-chip:acpitz/temp1_input", acpi_form},
        {"/sys/class/thermal/thermal_zone2/temp", "thermal-zone:x86_pkg_temp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        const answers a = ask(c.setting);
        expect_built_as(a, c.form);
        EXPECT_NE(a.status.find("zone-temp: reads " + c.form + " (today /sys/class/"),
                  std::string::npos)
            << a.status;
        EXPECT_NE(a.status.find(", built as " + c.form + ", since " + c.setting), std::string::npos)
            << a.status;
    }
    // A lasting name as it stands needs no word of why.
    for (const std::string &form : {k10temp_form, nvme_form, acpi_form}) {
        const answers a = ask(form);
        expect_built_as(a, form);
        EXPECT_EQ(a.status.find("built as"), std::string::npos) << a.status;
        EXPECT_EQ(a.warnings.find("alone"), std::string::npos) << a.warnings;
    }
}

// A zone's chip holds an input for each zone of its type, in the order they
// registered: each input is built as its own zone.
TEST_F(Sensors, BuildsAZoneChipsInputAsItsZone) {
    acpi_link(acpi_zone0, zone(0, "acpitz", "40000\n"));
    acpi_link(acpi_zone1, zone(5, "acpitz", "45000\n"));
    chip(0, "sys/devices/virtual/thermal/thermal_zone0", false, "acpitz", "temp1", "", "40000\n");
    write_file("sys/class/hwmon/hwmon0/temp2_input", "45000\n");
    expect_built_as(ask("/sys/class/hwmon/hwmon0/temp2_input"),
                    "/" + acpi_zone1 + "/thermal_zone/temp");
    expect_built_as(ask("hwmon-chip:acpitz/temp2_input"), "/" + acpi_zone1 + "/thermal_zone/temp");
    expect_refused(ask("/sys/class/hwmon/hwmon0/temp3_input"), "does not exist on this machine");
    // Older kernels: the chip is a virtual device of its own.
    shutdown();
    zone(0, "cpu-thermal", "50000\n");
    chip(4, "sys/devices/virtual/hwmon", false, "cpu_thermal", "temp1", "", "50000\n");
    const answers a = ask("/sys/class/hwmon/hwmon4/temp1_input");
    expect_built_as(a, "thermal-zone:cpu-thermal");
    EXPECT_EQ(a.cpu, "yes");
}

// A form by type or name alone is refused where a twin is there, and warned
// about where none is.
TEST_F(Sensors, RefusesAFormATwinSharesAndWarnsOfOne) {
    zone(0, "acpitz", "40000\n");
    zone(8, "acpitz", "41000\n");
    expect_refused(ask("/sys/class/thermal/thermal_zone0/temp"),
                   "2 zones have the type acpitz (thermal_zone0, thermal_zone8), and a zone is "
                   "known only by its type");
    expect_refused(ask("thermal-zone:acpitz"),
                   "SENSOR_PATH=thermal-zone:acpitz stands for more than one sensor here, and a "
                   "run will refuse it: more than one thermal zone of this type: thermal_zone0 "
                   "thermal_zone8");
    fs::remove(test_path("sys/class/thermal/thermal_zone8"));
    const answers zone_answer = ask("thermal-zone:acpitz");
    expect_built_as(zone_answer, "thermal-zone:acpitz");
    EXPECT_EQ(zone_answer.warnings,
              "SENSOR_PATH=thermal-zone:acpitz: it names its zone by type alone: were that zone "
              "gone and another of type acpitz in its place, a run would read that one.\n");

    // Two chips with no device of their own: a label only one has tells
    // them apart; the same label does not.
    const std::string virtual_hwmon = "sys/devices/virtual/hwmon";
    chip(5, virtual_hwmon, false, "wmi_sensor", "temp1", "CPU", "52000\n");
    chip(6, virtual_hwmon, false, "wmi_sensor", "temp1", "CPU", "33000\n");
    write_file(virtual_hwmon + "/hwmon5/temp2_input", "48000\n");
    write_file(virtual_hwmon + "/hwmon5/temp2_label", "Sensor 1\n");
    expect_refused(ask("/sys/class/hwmon/hwmon6/temp1_input"),
                   "2 chips are named wmi_sensor with that label (hwmon5, hwmon6)");
    const answers chip_answer = ask("/sys/class/hwmon/hwmon5/temp2_input");
    expect_built_as(chip_answer, "hwmon-chip:wmi_sensor/temp2_input");
    EXPECT_EQ(chip_answer.label, "Sensor 1");
    EXPECT_NE(chip_answer.warnings.find("it names its chip by name and label alone"),
              std::string::npos)
        << chip_answer.warnings;
}

// What a machine holds is data: a label, however it is made, comes back
// byte for byte, and one a run could not compare is refused at its limit.
TEST_F(Sensors, TakesALabelAsDataUpToTheLongestARunCompares) {
    const std::string virtual_hwmon = "sys/devices/virtual/hwmon";
    const std::string injected = "a\"),puts(\"INJECTED\"),(\"x; echo $HOME `id` \\";
    chip(5, virtual_hwmon, false, "wmi_sensor", "temp1", injected, "52000\n");
    const answers a = ask("/sys/class/hwmon/hwmon5/temp1_input");
    expect_built_as(a, "hwmon-chip:wmi_sensor/temp1_input");
    EXPECT_EQ(a.label, injected);
    for (size_t length : {255, 256}) {
        SCOPED_TRACE(length);
        write_file(virtual_hwmon + "/hwmon5/temp1_label", std::string(length, 'L') + "\n");
        const answers at_limit = ask("/sys/class/hwmon/hwmon5/temp1_input");
        if (length == 255) {
            expect_built_as(at_limit, "hwmon-chip:wmi_sensor/temp1_input");
            EXPECT_EQ(at_limit.label, std::string(255, 'L'));
        } else {
            expect_refused(at_limit, "it is longer than the 255 bytes a run compares");
        }
    }
}

// configure judges a file as a run would, and never waits on one.
TEST_F(Sensors, RefusesWhatHoldsNoTemperatureAndNeverBlocks) {
    fs::create_directories(test_path("opt"));
    ASSERT_EQ(mkfifo(test_path("opt/fifo").c_str(), 0644), 0) << std::strerror(errno);
    write_file("opt/zero", std::string("47\0"
                                       "250\n",
                                       7));
    write_file("opt/huge", "99999999999\n");
    write_file("opt/empty", "");
    write_file("opt/fine", "47250\n");
    const struct {
        const char *setting;
        const char *words;
    } cases[] = {
        {"/opt/fifo", "SENSOR_PATH=/opt/fifo is a FIFO or a socket, not a sensor file"},
        {"/opt/zero", "SENSOR_PATH=/opt/zero holds '47\\000250', not a temperature"},
        {"/opt/huge", "SENSOR_PATH=/opt/huge holds 99999999999, out of the range"},
        {"/opt/empty", "SENSOR_PATH=/opt/empty is empty, not a temperature"},
        {"/opt", "SENSOR_PATH=/opt is a folder, not a sensor file"},
        {"sys/class/thermal/thermal_zone0/temp", "neither an absolute path nor a lasting form"},
        {"/sys/devices/platform/*/hwmon/hwmon1/temp1_input", "a `*` stands only for"},
        {"hwmon-chip:nvme", "it is not of the form hwmon-chip:NAME/tempN_input"},
        {"thermal-zone:", "it names no zone type"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        expect_refused(ask(c.setting), c.words);
    }
    expect_built_as(ask("/opt/fine"), "/opt/fine");
}

// Outside /sys a path is the user's own name, links and all: read as
// written, saying where it leads today.
TEST_F(Sensors, ReadsAPathOutsideSysAsWritten) {
    chip(1, k10temp, true, "k10temp", "temp1", "Tctl", "53500\n");
    fs::create_directories(test_path("etc"));
    link_to("etc/cpu-temp", "sys/class/hwmon/hwmon1/temp1_input");
    const answers a = ask("/etc/cpu-temp");
    expect_built_as(a, "/etc/cpu-temp");
    EXPECT_EQ(a.status, "zone-temp: reads /etc/cpu-temp (today /sys/class/hwmon/hwmon1/"
                        "temp1_input: chip k10temp, label Tctl, likely the CPU)");
    EXPECT_EQ(a.cpu, "yes");
}

// cpu picks the processor's own sensor, best first.
TEST_F(Sensors, PicksTheCpuSensorOfMoreMachines) {
    const struct {
        const char *machine;
        std::vector<const char *> zones; // zone 0, 1, ...
        const char *picked;
    } cases[] = {
        {"RK3588, mainline",
         {"bigcore0-thermal", "package-thermal", "gpu-thermal"},
         "thermal-zone:package-thermal"},
        {"Intel's processor thermal device",
         {"acpitz", "B0D4", "INT3400 Thermal"},
         "thermal-zone:B0D4"},
        {"Intel's processor participant", {"TCPU", "acpitz"}, "thermal-zone:TCPU"},
        {"the package's zone first", {"B0D4", "x86_pkg_temp"}, "thermal-zone:x86_pkg_temp"},
        {"an ARM board", {"cpu0-thermal"}, "thermal-zone:cpu0-thermal"},
        {"a Milk-V Pioneer", {"board-thermal", "soc-thermal"}, "thermal-zone:soc-thermal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.machine);
        shutdown();
        for (size_t n = 0; n < c.zones.size(); ++n) {
            zone(static_cast<int>(n), c.zones[n], "50000\n");
        }
        const answers a = ask("cpu");
        expect_built_as(a, c.picked);
        EXPECT_EQ(a.cpu, "yes");
        EXPECT_NE(a.status.find("picked by configure for SENSOR_PATH=cpu as the best likely CPU "
                                "sensor: this build is for this machine"),
                  std::string::npos)
            << a.status;
    }
}

} // namespace
