// SPDX-License-Identifier: MIT
// What configure's helper knows of a machine's sensors, beside what a run
// needs (lookup.h): where a path leads, what a sensor is, its lasting name,
// and how likely it is the CPU's.  Every path is absolute as the machine
// sees it; `root` is the folder that stands for / (empty for the machine
// itself, a fixture tree in the tests), and links resolve inside it.
#pragma once

#include <string>
#include <vector>

// A path as the kernel resolves it (".", "..", "//" and every link), or ""
// where a link loops or cannot be read.  Where the path does not exist, its
// missing tail is taken as written.
std::string resolve_path(const std::string &root, const std::string &path);

// The first line of a small attribute, or false.
bool read_first_line(const std::string &root, const std::string &path, std::string *line);

// Why a file's content cannot be read as a temperature, as a run would
// judge it ("holds 'k10temp', not a temperature in millidegrees"); empty
// where it can.  A folder, a FIFO or a device is refused unopened, so that
// configure never blocks.  `unreadable` is why the read fails now, if it does.
std::string temperature_problem(const std::string &root, const std::string &path,
                                std::string *unreadable);

// A sensor's lasting name: the form to build, the label its chip's input
// has, why it has none (`problem`), and what a form by type or name alone
// would read in its place (`caveat`).
struct lasting_name {
    std::string form;
    std::string label;
    std::string problem;
    std::string caveat;
};
lasting_name lasting_name_of(const std::string &root, const std::string &resolved);

// What a zone's temp or a chip's input measures: "type acpitz", "chip
// k10temp, label Tctl", with ", likely the CPU" where `rank` (1, best, to
// 7) says so; rank 0 is a sensor not known to be the CPU's.
std::string describe_sensor(const std::string &root, const std::string &resolved, int *rank);

// The class path (/sys/class/thermal/thermal_zoneN/temp,
// /sys/class/hwmon/hwmonN/tempK_input) of a resolved zone's or chip's file,
// which says its number today; the path itself for any other.
std::string class_path_of(const std::string &root, const std::string &resolved);

// One of the machine's zones or chip inputs, in the order listed.
struct machine_sensor {
    std::string path; // its class path
    std::string description;
    int rank;
    lasting_name name;
};
std::vector<machine_sensor> machine_sensors(const std::string &root);

// Whether a /sys path holds a number that the kernel hands out anew at each
// boot: a class entry, a virtual device, a chip's or controller's number.
bool is_numbered(const std::string &resolved);
