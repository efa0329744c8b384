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
    std::string name;
    std::string picked;
    std::string cpu;
    std::string kind;
    std::string status;
    std::string warnings; // each, and a line feed
    std::string error;
};

std::string read_answer(const std::string &name) {
    std::ifstream file(test_path("answers/" + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs the helper for SENSOR_PATH=SETTING in a tree that built BUILT (picked
// for cpu where PICKED says "cpu").
answers ask(const std::string &setting, const std::string &built = "",
            const std::string &picked = "") {
    fs::remove_all(test_path("answers"));
    fs::create_directories(test_path("answers"));
    answers a;
    a.run = run_build(SENSORS_BINARY, {".", setting, built, picked, "answers"});
    a.name = read_answer("name");
    a.picked = read_answer("picked");
    a.cpu = read_answer("cpu");
    a.kind = read_answer("kind");
    a.status = read_answer("status");
    a.error = read_answer("error");
    for (int n = 1; fs::exists(test_path("answers/warning" + std::to_string(n))); ++n) {
        a.warnings += read_answer("warning" + std::to_string(n)) + "\n";
    }
    return a;
}

std::string describe(const answers &a) {
    return ::describe(a.run) + "\nname: " + a.name + "\nstatus: " + a.status +
           "\nwarnings: " + a.warnings + "\nerror: " + a.error;
}

void expect_built_as(const answers &a, const std::string &name) {
    EXPECT_EQ(a.run.exit_status, 0) << describe(a);
    EXPECT_EQ(a.name, name) << describe(a);
    EXPECT_EQ(a.error, "");
}

void expect_refused(const answers &a, const std::string &words) {
    EXPECT_EQ(a.run.exit_status, 1) << describe(a);
    EXPECT_EQ(a.name, "");
    EXPECT_NE(a.error.find(words), std::string::npos) << describe(a);
}

bool says(const std::string &text, const std::string &words) {
    return text.find(words) != std::string::npos;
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

const std::string k10temp_built = "/" + k10temp + "/hwmon/hwmon*/temp1_input=Tctl";
const std::string coretemp_built = "/" + coretemp + "/hwmon/hwmon*/temp1_input=Package id 0";
const std::string nvme_built = "/" + nvme_pci + "/nvme/nvme*/hwmon*/temp1_input=Composite";
const std::string acpi_built = "acpi-zone:\\_TZ_.TZ00";

// Each way of naming a sensor is built as the lasting name of where it
// leads, however it is spelled, with its input's label.
TEST_F(Sensors, BuildsWhereAPathLeadsInItsLastingName) {
    laptop();
    fs::create_directories(test_path("etc"));
    link_to("etc/cpu-temp", "sys/class/hwmon/hwmon1/temp1_input");
    const struct {
        const char *setting;
        std::string name;
    } cases[] = {
        {"/sys/class/hwmon/hwmon1/temp1_input", k10temp_built},
        {"//sys/class/hwmon/hwmon1/temp1_input", k10temp_built},
        {"/sys/./class/hwmon/hwmon1/temp1_input", k10temp_built},
        {"/sys/devices/../class/hwmon/hwmon1/temp1_input", k10temp_built},
        {"/sys/class/hwmon/hwmon1/../hwmon1/temp1_input", k10temp_built},
        {"/etc/cpu-temp", k10temp_built},
        {"/sys/bus/platform/devices/coretemp.0/hwmon/hwmon2/temp1_input", coretemp_built},
        {"/sys/devices/platform/coretemp.0/hwmon/hwmon2/temp1_input", coretemp_built},
        {"/sys/class/hwmon/hwmon3/temp1_input", nvme_built},
        {"hwmon-chip:nvme/temp1_input", nvme_built},
        {"/sys/class/thermal/thermal_zone0/temp", acpi_built},
        {"/sys/devices/LNXSYSTM:00/LNXSYBUS:01/LNXTHERM:00/thermal_zone/temp", acpi_built},
        {"thermal-zone:acpitz", acpi_built},
        {"/sys/class/thermal/thermal_zone2/temp", "thermal-zone:x86_pkg_temp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        const answers a = ask(c.setting);
        expect_built_as(a, c.name);
        EXPECT_TRUE(says(a.status, "zone-temp: reads " + c.name + " (today /sys/class/"))
            << a.status;
        EXPECT_TRUE(says(a.status, ", built as " + c.name + ", since " + c.setting)) << a.status;
    }
    // A lasting name as it stands needs no word of why, and a device's form
    // takes its input's label.
    for (const std::string &name : {k10temp_built, nvme_built, acpi_built}) {
        const answers a = ask(name);
        expect_built_as(a, name);
        EXPECT_FALSE(says(a.status, "built as")) << a.status;
        EXPECT_EQ(a.warnings, "");
    }
    expect_built_as(ask("/" + k10temp + "/hwmon/hwmon*/temp1_input"), k10temp_built);
    EXPECT_EQ(ask(k10temp_built).kind, "device");
    EXPECT_EQ(ask(acpi_built).kind, "acpi_zone");
}

// A zone's chip numbers its inputs in the order its zones registered, which
// nothing in sysfs tells: configure refuses it and names the zones' own
// names, whichever way it is given.
TEST_F(Sensors, RefusesAZoneChipsInputNamingTheZones) {
    acpi_link(acpi_zone0, zone(0, "acpitz", "40000\n"));
    acpi_link(acpi_zone1, zone(5, "acpitz", "45000\n"));
    chip(0, "sys/devices/virtual/thermal/thermal_zone0", false, "acpitz", "temp1", "", "40000\n");
    write_file("sys/class/hwmon/hwmon0/temp2_input", "45000\n");
    const std::string zones =
        "build the zone's own lasting form:\n  acpi-zone:\\_TZ_.TZ00\n  acpi-zone:\\_TZ_.TZ01";
    for (const char *setting :
         {"/sys/class/hwmon/hwmon0/temp2_input", "/sys/class/hwmon/hwmon0/temp1_input",
          "hwmon-chip:acpitz/temp2_input"}) {
        SCOPED_TRACE(setting);
        expect_refused(ask(setting), "it is a thermal zone's chip input");
        expect_refused(ask(setting), zones);
    }
    // Older kernels: the chip is a virtual device of its own.  Where the
    // zone's type has one zone, that is the chip input's, and its name.
    shutdown();
    zone(0, "cpu-thermal", "50000\n");
    chip(4, "sys/devices/virtual/hwmon", false, "cpu_thermal", "temp1", "", "50000\n");
    expect_built_as(ask("/sys/class/hwmon/hwmon4/temp1_input"), "thermal-zone:cpu-thermal");
    expect_built_as(ask("hwmon-chip:cpu_thermal/temp1_input"), "thermal-zone:cpu-thermal");
    zone(3, "cpu-thermal", "51000\n");
    write_file("sys/class/hwmon/hwmon4/temp2_input", "51000\n");
    expect_refused(ask("/sys/class/hwmon/hwmon4/temp1_input"),
                   "build the zone's own lasting form:\n  /sys/class/thermal/thermal_zone0/temp");
}

// The run's lookup judges every name: one that answers to more than one
// sensor is refused, and no such name is ever advised.
TEST_F(Sensors, RefusesANameATwinSharesAndWarnsOfOne) {
    zone(0, "acpitz", "40000\n");
    zone(8, "acpitz", "41000\n");
    expect_refused(ask("/sys/class/thermal/thermal_zone0/temp"),
                   "thermal-zone:acpitz answers to more than one sensor here: more than one "
                   "thermal zone of this type: thermal_zone0 thermal_zone8");
    const answers twin = ask("thermal-zone:acpitz");
    expect_refused(twin, "SENSOR_PATH=thermal-zone:acpitz answers to more than one sensor here, "
                         "and a run would refuse it: more than one thermal zone of this type: "
                         "thermal_zone0 thermal_zone8");
    EXPECT_FALSE(says(twin.error, "\n  thermal-zone:acpitz ")) << twin.error;
    fs::remove(test_path("sys/class/thermal/thermal_zone8"));
    const answers zone_answer = ask("thermal-zone:acpitz");
    expect_built_as(zone_answer, "thermal-zone:acpitz");
    // Where nothing tells it apart more, that is no warning, only a word.
    EXPECT_EQ(zone_answer.warnings, "");
    EXPECT_TRUE(
        says(zone_answer.status, ", by its type alone, as nothing here tells it apart more"))
        << zone_answer.status;

    // Two chips with no device of their own: a label tells them apart, the
    // same label does not, with the label or without.
    const std::string virtual_hwmon = "sys/devices/virtual/hwmon";
    chip(5, virtual_hwmon, false, "wmi_sensor", "temp1", "CPU", "52000\n");
    chip(6, virtual_hwmon, false, "wmi_sensor", "temp1", "CPU", "33000\n");
    chip(7, virtual_hwmon, false, "wmi_sensor", "temp2", "", "33000\n");
    write_file(virtual_hwmon + "/hwmon5/temp2_input", "48000\n");
    write_file(virtual_hwmon + "/hwmon5/temp2_label", "Sensor 1\n");
    for (const char *setting :
         {"/sys/class/hwmon/hwmon6/temp1_input", "hwmon-chip:wmi_sensor/temp1_input=CPU"}) {
        SCOPED_TRACE(setting);
        expect_refused(ask(setting), "more than one hwmon chip of this name with this label: "
                                     "hwmon5 hwmon6");
    }
    // No label is a label's absence, which every chip of the name without
    // one shares, as a run counts them.
    expect_refused(ask("/sys/class/hwmon/hwmon7/temp2_input"),
                   "more than one hwmon chip of this name with no label there: hwmon6 hwmon7");
    const answers chip_answer = ask("/sys/class/hwmon/hwmon5/temp2_input");
    expect_built_as(chip_answer, "hwmon-chip:wmi_sensor/temp2_input=Sensor 1");
    EXPECT_EQ(chip_answer.warnings, "");
    EXPECT_TRUE(says(chip_answer.status, ", by its chip's name alone, as nothing here tells it"))
        << describe(chip_answer);
}

// Configuring the tree again checks exactly the name it built: it never
// takes a label, or a better name, from today's machine.
TEST_F(Sensors, ChecksTheNameATreeBuiltExactly) {
    laptop();
    const std::string chip = "hwmon-chip:nvme/temp1_input=Composite";
    write_file(k10temp + "/hwmon/hwmon1/temp1_label", "Tdie\n");
    write_file(nvme_pci + "/nvme/nvme0/hwmon3/temp1_label", "Sensor 1\n");
    const struct {
        std::string name;
        const char *why;
    } cases[] = {
        {k10temp_built, "its input's label is now 'Tdie', and was 'Tctl' when it was built"},
        {chip, "its input's label is now 'Sensor 1', and was 'Composite' when it was built"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const answers a = ask(c.name, c.name);
        expect_built_as(a, c.name);
        EXPECT_TRUE(says(a.warnings, "zone-temp builds for " + c.name +
                                         ", which is not on this machine (" + c.why + ")"))
            << describe(a);
    }
    // A name the tree did not build is judged afresh.
    expect_built_as(ask("/sys/class/hwmon/hwmon1/temp1_input", k10temp_built),
                    "/" + k10temp + "/hwmon/hwmon*/temp1_input=Tdie");
    // Picked for cpu, it says so again.
    write_file(k10temp + "/hwmon/hwmon1/temp1_label", "Tctl\n");
    const answers picked = ask(coretemp_built, coretemp_built, "cpu");
    expect_built_as(picked, coretemp_built);
    EXPECT_EQ(picked.picked, "cpu");
    EXPECT_TRUE(says(picked.status, "picked for SENSOR_PATH=cpu by an earlier configure"))
        << picked.status;
}

// What a machine holds is data: a label, however it is made, comes back
// byte for byte, and one a run could not compare is refused at its limit.
TEST_F(Sensors, TakesALabelAsDataUpToTheLongestARunCompares) {
    const std::string virtual_hwmon = "sys/devices/virtual/hwmon";
    const std::string injected =
        "a\"),puts(\"INJECTED\"),(\"x\\ ${answer_status} @PROJECT_NAME@ \xff";
    chip(5, virtual_hwmon, false, "wmi_sensor", "temp1", injected, "52000\n");
    expect_built_as(ask("/sys/class/hwmon/hwmon5/temp1_input"),
                    "hwmon-chip:wmi_sensor/temp1_input=" + injected);
    for (size_t length : {255, 256}) {
        SCOPED_TRACE(length);
        write_file(virtual_hwmon + "/hwmon5/temp1_label", std::string(length, 'L') + "\n");
        const answers at_limit = ask("/sys/class/hwmon/hwmon5/temp1_input");
        if (length == 255) {
            expect_built_as(at_limit, "hwmon-chip:wmi_sensor/temp1_input=" + std::string(255, 'L'));
        } else {
            expect_refused(at_limit, "it is longer than the 255 bytes a run compares");
        }
    }
}

// configure judges a file as a run would, never waits on one, and refuses a
// path it cannot resolve with the kernel's reason.
TEST_F(Sensors, RefusesWhatHoldsNoTemperatureAndNeverBlocks) {
    fs::create_directories(test_path("opt"));
    ASSERT_EQ(mkfifo(test_path("opt/fifo").c_str(), 0644), 0) << std::strerror(errno);
    write_file("opt/zero", std::string("47\0"
                                       "250\n",
                                       7));
    write_file("opt/huge", "99999999999\n");
    write_file("opt/empty", "");
    write_file("opt/fine", "47250\n");
    link_to("opt/loop", "opt/loop");
    // 41 links, one past the 40 the kernel follows in a path.
    link_to("opt/link41", "opt/fine");
    for (int n = 41; n > 1; --n) {
        link_to("opt/link" + std::to_string(n - 1), "opt/link" + std::to_string(n));
    }
    const struct {
        const char *setting;
        const char *words;
    } cases[] = {
        {"/opt/fifo", "SENSOR_PATH=/opt/fifo is a FIFO, a socket or a device, not a sensor file"},
        {"/opt/zero", "SENSOR_PATH=/opt/zero holds '47\\000250', not a temperature"},
        {"/opt/huge", "SENSOR_PATH=/opt/huge holds 99999999999, out of the range"},
        {"/opt/empty", "SENSOR_PATH=/opt/empty is empty, not a temperature"},
        {"/opt", "SENSOR_PATH=/opt is a folder, not a sensor file"},
        {"/opt/loop",
         "SENSOR_PATH=/opt/loop cannot be resolved: Too many levels of symbolic links"},
        {"/opt/link1",
         "SENSOR_PATH=/opt/link1 cannot be resolved: Too many levels of symbolic links"},
        {"sys/class/thermal/thermal_zone0/temp", "neither an absolute path nor a lasting form"},
        {"/sys/devices/platform/*/hwmon/hwmon1/temp1_input", "a `*` stands only for"},
        {"hwmon-chip:nvme", "it is not of the form hwmon-chip:NAME/tempN_input"},
        {"/sys/devices/platform/coretemp.0/hwmon/hwmon*/", "a device's form ends in its chip's"},
        {"acpi-zone:CPUZ", "it names no ACPI namespace path"},
        {"thermal-zone:", "it names no zone type"},
        {"/sys/class/thermal/thermal_zone9/temp", "does not exist on this machine, and its number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        expect_refused(ask(c.setting), c.words);
    }
    // 40 links are followed.
    expect_built_as(ask("/opt/link2"), "/opt/link2");
}

// Outside sysfs a file is read as written, and called a file.
TEST_F(Sensors, ReadsAFileOutsideSysfsAsWritten) {
    fs::create_directories(test_path("opt"));
    write_file("opt/fine", "47250\n");
    link_to("opt/mine", "opt/fine");
    // Named as sysfs names a zone, and an "=" where a chip's label would be.
    fs::create_directories(test_path("run/sensors/thermal_zone2"));
    fs::create_directories(test_path("opt/x_input=1"));
    write_file("run/sensors/thermal_zone2/temp", "47250\n");
    write_file("opt/x_input=1/temp", "47250\n");
    for (const char *setting :
         {"/opt/fine", "/opt/mine", "/run/sensors/thermal_zone2/temp", "/opt/x_input=1/temp"}) {
        SCOPED_TRACE(setting);
        const answers a = ask(setting);
        expect_built_as(a, setting);
        EXPECT_EQ(a.status, "zone-temp: reads " + std::string(setting) + " (a file)");
        EXPECT_EQ(a.kind, "file");
        EXPECT_EQ(a.cpu, "no");
    }
}

// cpu picks the processor's own sensor, best first, and the first by
// number where several are as good.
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
        EXPECT_EQ(a.picked, "cpu");
        EXPECT_TRUE(says(a.status, "picked for SENSOR_PATH=cpu: ")) << a.status;
    }
    // Ten cores and no package sensor: Core 0, not the input whose number
    // sorts first as text.
    shutdown();
    chip(0, coretemp, true, "coretemp", "temp2", "Core 0", "46000\n");
    for (int core = 1; core < 10; ++core) {
        write_file(coretemp + "/hwmon/hwmon0/temp" + std::to_string(core + 2) + "_input",
                   "47000\n");
        write_file(coretemp + "/hwmon/hwmon0/temp" + std::to_string(core + 2) + "_label",
                   "Core " + std::to_string(core) + "\n");
    }
    const answers cores = ask("cpu");
    expect_built_as(cores, "/" + coretemp + "/hwmon/hwmon*/temp2_input=Core 0");
    EXPECT_TRUE(says(cores.status, "coretemp's first core, as there is no package sensor here"))
        << cores.status;
    // Tctl, saying what it is.
    shutdown();
    chip(1, k10temp, true, "k10temp", "temp1", "Tctl", "53500\n");
    EXPECT_TRUE(says(ask("cpu").status, "k10temp's Tctl, the control temperature, as there is no "
                                        "Tdie here; on some processors it reads 20 or 27 degrees "
                                        "above the die"));
}

// A chip input's label is what tells it apart, and its absence is part of
// its name: configure refuses what no label can tell apart, or what it
// cannot read, and builds a missing or empty label as a bare "=".
TEST_F(Sensors, BuildsALabelsAbsenceAndRefusesLabelsThatTellNothingApart) {
    const std::string ec = "sys/devices/platform/dell_smm_hwmon";
    chip(4, ec, true, "dell_smm", "temp1", "CPU", "52000\n");
    write_file(ec + "/hwmon/hwmon4/temp2_input", "41000\n");
    write_file(ec + "/hwmon/hwmon4/temp2_label", "Other\n");
    write_file(ec + "/hwmon/hwmon4/temp3_input", "38000\n");
    write_file(ec + "/hwmon/hwmon4/temp3_label", "Other\n");
    write_file(ec + "/hwmon/hwmon4/temp4_input", "36000\n");
    write_file(ec + "/hwmon/hwmon4/temp5_input", "35000\n");
    write_file(ec + "/hwmon/hwmon4/temp5_label", "\n");
    fs::create_directories(test_path(ec + "/hwmon/hwmon4/temp6_label"));
    write_file(ec + "/hwmon/hwmon4/temp6_input", "34000\n");
    const std::string form = "/" + ec + "/hwmon/hwmon*/";
    expect_built_as(ask("/sys/class/hwmon/hwmon4/temp1_input"), form + "temp1_input=CPU");
    expect_built_as(ask("/sys/class/hwmon/hwmon4/temp4_input"), form + "temp4_input=");
    expect_built_as(ask("/sys/class/hwmon/hwmon4/temp5_input"), form + "temp5_input=");
    expect_built_as(ask(form + "temp4_input"), form + "temp4_input=");
    expect_refused(ask("/sys/class/hwmon/hwmon4/temp2_input"),
                   "its label 'Other' is also temp3_input's, so no name can tell the two apart");
    expect_refused(ask(form + "temp3_input=Other"), "its label 'Other' is also temp2_input's");
    expect_refused(ask("/sys/class/hwmon/hwmon4/temp6_input"),
                   "its label temp6_label cannot be read: Is a directory");
    // A typed label that is not the input's: refused, with the label there
    // and the quoting that keeps it whole.
    write_file(ec + "/hwmon/hwmon4/temp1_label", "Package id 0\n");
    expect_refused(ask(form + "temp1_input=Package"),
                   "SENSOR_PATH=" + form +
                       "temp1_input=Package: its input's label here is "
                       "'Package id 0', not 'Package'.  Quote the whole setting, as in\n  cmake -B "
                       "build '-DSENSOR_PATH=" +
                       form + "temp1_input=Package id 0'");
}

// An ACPI zone is named by its firmware's namespace path, and its device
// tried first by configure is answered as the hint.
TEST_F(Sensors, NamesAnAcpiZoneByItsNamespacePath) {
    acpi_link(acpi_zone1, zone(3, "acpitz", "40000\n"), "\\_TZ_.CPUZ");
    acpi_link(acpi_zone0, zone(1, "acpitz", "30000\n"), "\\_TZ_.GFXZ");
    const answers a = ask("/sys/class/thermal/thermal_zone3/temp");
    expect_built_as(a, "acpi-zone:\\_TZ_.CPUZ");
    EXPECT_EQ(read_answer("hint"), "LNXTHERM:01");
    EXPECT_EQ(a.kind, "acpi_zone");
    // A zone known by type only where the ACPI name tells it apart warns,
    // naming the better name.
    write_file(acpi_zone0 + "/path", "\\_TZ_.CPUZ\n");
    expect_refused(
        ask("acpi-zone:\\_TZ_.CPUZ"),
        "more than one ACPI thermal zone of this namespace path: LNXTHERM:00 LNXTHERM:01");
    fs::remove_all(test_path(acpi_zone0));
    fs::remove(test_path("sys/bus/acpi/devices/LNXTHERM:00"));
    fs::remove(test_path("sys/class/thermal/thermal_zone1"));
    const answers by_type = ask("thermal-zone:acpitz", "thermal-zone:acpitz");
    expect_built_as(by_type, "thermal-zone:acpitz");
    EXPECT_TRUE(says(by_type.warnings, "names its sensor by its type alone: were it gone at a boot "
                                       "and a twin in its place, a run would read the twin.  "
                                       "acpi-zone:\\_TZ_.CPUZ tells it apart."))
        << describe(by_type);
}

// A chip by its name, with the label that finds it alone, is built as it
// is given where its device's folder holds another chip.
TEST_F(Sensors, BuildsAChipByNameWhereItsDeviceHoldsTwo) {
    const std::string gpu = "sys/devices/pci0000:00/0000:00:08.1/0000:05:00.0";
    chip(2, gpu, true, "amdgpu", "temp1", "edge", "45000\n");
    chip(5, gpu, true, "amdgpu_pm", "temp1", "", "44000\n");
    expect_built_as(ask("hwmon-chip:amdgpu/temp1_input=edge"),
                    "hwmon-chip:amdgpu/temp1_input=edge");
    expect_built_as(ask("hwmon-chip:amdgpu/temp1_input"), "hwmon-chip:amdgpu/temp1_input=edge");
    expect_refused(ask("/sys/class/hwmon/hwmon2/temp1_input"),
                   "more than one hwmon chip in its device's hwmon folder: hwmon2 hwmon5");
}

// The words of a pick say what the sensors are, and a refusal's advice
// leaves out the sensor it refuses.
TEST_F(Sensors, SaysWhatThePickedSensorsAreAndAdvisesOnlyTheRest) {
    for (int n = 0; n < 12; ++n) {
        zone(n, "cpu" + std::to_string(n) + "-thermal", "50000\n");
    }
    const answers arm = ask("cpu");
    expect_built_as(arm, "thermal-zone:cpu0-thermal");
    EXPECT_TRUE(says(arm.status, "the zone the board's device tree names for the CPU, the first "
                                 "by number of 12 zones the board's device tree names for CPUs"))
        << arm.status;
    shutdown();
    zone(0, "cpu-thermal", "50000\n");
    zone(1, "soc-thermal", "51000\n");
    const answers imx = ask("cpu");
    expect_built_as(imx, "thermal-zone:cpu-thermal");
    EXPECT_FALSE(says(imx.status, "the first")) << imx.status;
    write_file("sys/devices/virtual/thermal/thermal_zone0/temp", "abc\n");
    const answers refused = ask("thermal-zone:cpu-thermal");
    expect_refused(refused, "holds 'abc', not a temperature in millidegrees");
    EXPECT_FALSE(says(refused.error, "thermal-zone:cpu-thermal  (")) << refused.error;
    EXPECT_TRUE(says(refused.error, "thermal-zone:soc-thermal  (")) << refused.error;
}

} // namespace
