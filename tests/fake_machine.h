// SPDX-License-Identifier: MIT
// A fake machine in the test's folder, laid out as the kernel lays out
// sysfs: each device under sys/devices, the class entries as links to them,
// relative as the kernel's are.
#pragma once

#include "sensor_fixture.h"

#include <string>

// Writes a file of the fake machine, byte for byte.
void write_file(const std::string &relative, const std::string &content);

// A relative link at `entry` to the folder `target`, both relative to the
// test's folder.
void link_to(const std::string &entry, const std::string &target);

class FakeMachine : public SensorTest {
  protected:
    // Empty class folders and no devices.
    void SetUp() override;

    // Thermal zone N, a virtual device; its folder.
    static std::string zone(int number, const std::string &type, const std::string &temp);

    // The link to a zone that the ACPI thermal driver keeps in the zone's
    // ACPI device, the device's namespace path (by default \_TZ_.TZNN for
    // LNXTHERM:NN) and its entry in the ACPI bus's list.
    static void acpi_link(const std::string &device, const std::string &zone_folder,
                          const std::string &path = "");

    // Chip hwmonN of a device: in the device's hwmon/ glue folder, or, for
    // a device that is itself a class device (nvme0, a zone), right under it.
    static void chip(int number, const std::string &parent, bool glue, const std::string &name,
                     const std::string &input, const std::string &label, const std::string &value);

    // Every sensor gone, as before a boot.
    static void shutdown();
};
