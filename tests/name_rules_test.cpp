// SPDX-License-Identifier: MIT
// The rules by which a build judges a sensor's name, as the compiler applies
// them to a cross build that no configure could check, and configure's
// helper to a setting: which paths name a sensor by a number the kernel
// hands out anew, which hide where they lead, and which names are no form.

#include "lookup.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of sensor names through build_problem_of, which gives one verdict for each, then
// puts three names to form_problem, which applies the looser rules for a setting. Many rows stand
// beside a near miss, so that a rule matching too much or too little fails on one of them:
// /sys/class/ is numbered but /sys/classic/ is not, and hwmon2 is numbered but hwmon, hwmonx and
// hwmon1a are not.
TEST(NameRules, JudgeEveryPathAndFormAsABuildMust) {
    // Under /sys/class and /sys/bus the whole path counts, so coretemp.0 is numbered there, while
    // under /sys/devices the same folder passes and only parts such as hwmon2, nvme0 or
    // thermal_zone3 are refused. The digits after LNXTHERM: are hexadecimal, so 0a, 1f and b9 are
    // numbers and 0g is not, but nvme0f is no number. Of /sys/class/thermal/thermal_zone7 just the
    // exact file temp passes; temp2 beside it is numbered.
    const struct {
        const char *name;
        name_problem problem;
    } cases[] = {
        {"/sys/class/thermal/thermal_zone7/temp", name_problem::none},
        {"/sys/class/thermal/thermal_zone7/temp2", name_problem::numbered},
        {"/sys/class/thermal/thermal_zone1/temp", name_problem::numbered},
        {"/sys/bus/platform/devices/coretemp.0/temp", name_problem::numbered},
        {"/sys/class/thermal/cooling_device0/cur_state", name_problem::numbered},
        {"/sys/classic/temp", name_problem::none},
        {"/sys/busy/temp", name_problem::none},
        {"/sys/devices/virtual/thermal/thermal_zone0/temp", name_problem::numbered},
        {"/sys/devices/platform/coretemp.0/hwmon/hwmon2/temp1_input", name_problem::numbered},
        {"/sys/devices/pci0000:00/0000:02:00.0/nvme/nvme0/temp", name_problem::numbered},
        {"/sys/devices/LNXSYSTM:00/LNXSYBUS:01/LNXTHERM:0a/thermal_zone/temp",
         name_problem::numbered},
        {"/sys/devices/platform/thermal_zone3/temp", name_problem::numbered},
        {"/sys/devices/platform/nvmem/temp", name_problem::none},
        {"/sys/devices/platform/hwmon/temp", name_problem::none},
        {"/sys/devices/platform/hwmonx/temp", name_problem::none},
        {"/sys/devices/platform/hwmon1a/temp", name_problem::none},
        {"/sys/devices/pci0000:00/nvme0f/temp", name_problem::none},
        {"/sys/devices/LNXSYSTM:00/LNXTHERM:0g/temp", name_problem::none},
        {"/sys/devices/LNXSYSTM:00/LNXTHERM:1f/temp", name_problem::numbered},
        {"/sys/devices/LNXSYSTM:00/LNXTHERM:b9/temp", name_problem::numbered},
        {"/sys/hwmon0/temp", name_problem::numbered},
        {"/sys/devices/platform/coretemp.0/temp", name_problem::none},
        {"/sysx/class/thermal/thermal_zone1/temp", name_problem::none},
        {"//sys/devices/platform/coretemp.0/temp", name_problem::hidden},
        {"/sys//devices/temp", name_problem::hidden},
        {"/./sys/devices/temp", name_problem::hidden},
        {"/sys/devices/../class/temp", name_problem::hidden},
        {"/opt/x/.", name_problem::hidden},
        {"/opt/x/..", name_problem::hidden},
        {"/opt/x/", name_problem::none},
        {"/opt/.x/temp", name_problem::none},
        {"/opt/..x/temp", name_problem::none},
        {"/opt/x./temp", name_problem::none},
        {"/proc/self/root/sys/class/thermal/thermal_zone1/temp", name_problem::hidden},
        {"/proc/1/root", name_problem::hidden},
        {"/proc/thread-self/cwd/temp", name_problem::hidden},
        {"/proc/self/mem", name_problem::none},
        {"/proc/self/rootx/temp", name_problem::none},
        {"/proc/self/cwdx", name_problem::none},
        {"/proc/self/cwd", name_problem::hidden},
        {"/proc/self/cwx/temp", name_problem::none},
        {"/proc/self/root\xc3\xa9/temp", name_problem::none},
        {"/run/sensors/thermal_zone2/temp", name_problem::none},
        {"/opt/x_input=1/temp", name_problem::none},
        {"sys/class/thermal/thermal_zone0/temp", name_problem::not_absolute},
        {"", name_problem::not_absolute},
        {"thermal-zone:", name_problem::no_zone_type},
        {"thermal-zone:acpitz", name_problem::none},
        {"acpi-zone:", name_problem::no_acpi_path},
        {"acpi-zone:_TZ_.CPUZ", name_problem::no_acpi_path},
        {"acpi-zone:\\_TZ_.CPUZ", name_problem::none},
        {"hwmon-chip:nvme", name_problem::not_chip_input},
        {"hwmon-chip:/temp1_input", name_problem::not_chip_input},
        {"hwmon-chip:nvme/", name_problem::not_chip_input},
        {"hwmon-chip:nvme/temp_input", name_problem::not_chip_input},
        {"hwmon-chip:nvme/tempx_input", name_problem::not_chip_input},
        {"hwmon-chip:nvme/temp1_inpu", name_problem::not_chip_input},
        {"hwmon-chip:nvme/temp1_input", name_problem::none},
        {"hwmon-chip:nvme/temp1_input=", name_problem::none},
        {"hwmon-chip:nvme/temp12_input=Composite", name_problem::none},
        {"/sys/class/hwmon/hwmon*/temp1_input", name_problem::star_outside_devices},
        {"/sys/devices/virtual/hwmon/hwmon*/temp1_input", name_problem::star_outside_devices},
        {"/opt/hwmon*/temp1_input", name_problem::star_outside_devices},
        {"/sys/devicesx/hwmon*/temp1_input", name_problem::star_outside_devices},
        {"/sys/devices/platform/*/hwmon/hwmon1/temp1_input", name_problem::star_not_number},
        {"/sys/devices/platform/x/hwmon*x/temp1_input", name_problem::star_not_number},
        {"/sys/devices/platform/x/chip*/temp1_input", name_problem::star_not_number},
        {"/sys/devices/platform/coretemp.0/hwmon/hwmon*/", name_problem::device_not_input},
        {"/sys/devices/platform/coretemp.0/hwmon/hwmon*", name_problem::device_not_input},
        {"/sys/devices/platform/coretemp.0/hwmon/hwmon*/name", name_problem::device_not_input},
        {"/sys/devices/platform/coretemp.0/hwmon/hwmon*/temp1_input=Package id 0",
         name_problem::none},
        {"/sys/devices/pci0000:00/0000:02:00.0/nvme/nvme*/hwmon*/temp1_input", name_problem::none},
    };
    for (const auto &c : cases) {
        // The check below compares plain integers, so without this trace a failure would not tell
        // which name it was about.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(build_problem_of(c.name)), static_cast<int>(c.problem));
    }
    // A setting may be numbered or spelled so: configure builds it where it
    // leads.
    EXPECT_EQ(form_problem("/sys/class/thermal/thermal_zone1/temp"), nullptr);
    // The doubled slash that makes a name hidden in the table is accepted here; a null pointer
    // means that form_problem found nothing wrong.
    EXPECT_EQ(form_problem("//sys/devices/temp"), nullptr);
    // The form itself is still judged for a setting: this name has a chip but no input after it,
    // which the table calls not_chip_input. The text is compared by content, so a change of its
    // wording fails here, and so does a null pointer.
    EXPECT_STREQ(form_problem("hwmon-chip:nvme"),
                 "it is not of the form hwmon-chip:NAME/tempN_input");
}

// Only a chip's input carries a label, from the first "_input=" on.
TEST(NameRules, TakeALabelOnlyFromAChipsInput) {
    // The search wants "_input=" whole: in a_inputs/temp1_input=b the chip's own "_input" is
    // followed by an s, so the label is b. A later "_input=" belongs to the label, as in
    // b=c_input=d.
    const struct {
        const char *name;
        sensor_kind kind;
        // Tells a name ending in "_input=" from one ending in "_input": both have an empty label,
        // but only the first has a label part.
        bool has_label;
        const char *label;
    } cases[] = {
        {"/opt/x_input=1/temp", sensor_kind::file, false, ""},
        {"thermal-zone:a_input=b", sensor_kind::zone_type, false, ""},
        {"acpi-zone:\\_TZ_.A_input=B", sensor_kind::acpi_zone, false, ""},
        {"hwmon-chip:a/temp1_input", sensor_kind::chip_name, false, ""},
        {"hwmon-chip:a/temp1_input=", sensor_kind::chip_name, true, ""},
        {"hwmon-chip:a/temp1_input=b=c_input=d", sensor_kind::chip_name, true, "b=c_input=d"},
        {"hwmon-chip:a_inputs/temp1_input=b", sensor_kind::chip_name, true, "b"},
        {"/sys/devices/x/hwmon/hwmon*/temp1_input=Lab*el", sensor_kind::device, true, "Lab*el"},
        {"/sys/devices/x/temp1_input=Lab*el", sensor_kind::file, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(kind_of(c.name)), static_cast<int>(c.kind));
        EXPECT_EQ(has_label_part(c.name), c.has_label);
        // Also called for names without a label, where it must return an empty string and not a
        // null pointer, since EXPECT_STREQ holds the two to be different.
        EXPECT_STREQ(label_of(c.name), c.label);
    }
}

} // namespace
