# SPDX-License-Identifier: MIT
#
# Decides which sensor the command reads, fixed in the binary, which takes no
# options and reads no environment.  The kernel numbers thermal zones and
# hwmon chips in the order their drivers register, which can change at any
# boot, so every build but the default names its sensor by what lasts:
#
#   (SENSOR_PATH empty)   the default: /sys/class/thermal/thermal_zone7/temp,
#                         by its number, as it stands.
#   /sys/devices/DEVICE/hwmon/hwmon*/tempN_input
#                         the tempN_input of the one chip in a platform or PCI
#                         device's hwmon/ folder: the device's path lasts, only
#                         the chip's number changes.
#   thermal-zone:TYPE     the one thermal zone whose `type` is TYPE.  A zone
#                         is a virtual device: its type is all that lasts.
#   hwmon-chip:NAME/tempN_input
#                         the tempN_input of the one hwmon chip named NAME
#                         whose tempN_label is the one configure saw, for a
#                         chip with no lasting path (a zone's chip, an NVMe
#                         drive's under its numbered nvmeN).
#   /sys/devices/... (not virtual), or a path outside /sys
#                         read as written: under a real device a number can
#                         only go missing, never pass to another sensor.
#
# A numbered path (through /sys/class, or under /sys/devices/virtual) is
# built in its lasting form, found from this machine; configure says so and
# the form replaces the path in SENSOR_PATH.  `cpu` picks this machine's CPU
# sensor, one that lasts before one that is numbered.  A cross build cannot
# see the board: it refuses `cpu` and numbered paths, and builds the other
# forms unchecked.
#
# Configure reads the sensor's file once, as it is today: a folder or a file
# that holds no temperature stops it, a file that cannot be read now warns.
# A sensor that is missing here warns, and so does one that is not the CPU's
# on a machine that has a CPU sensor.  Each lists the machine's sensors, in
# their lasting forms, the likely CPU sensors first.
#
# The likely CPU sensors, best first, from the kernel's documentation of
# their drivers: coretemp's "Package id N" (hwmon/coretemp); k10temp's Tdie,
# the die's real temperature, then Tctl, a control value that carries an
# offset of 20 or 27 degrees on some processors (hwmon/k10temp); coretemp's
# "Core N" where there is no package sensor; the x86_pkg_temp zone
# (driver-api/thermal/x86_pkg_temperature_thermal); the zones that ARM
# boards' device trees name cpu-thermal or cpu_thermal, and the hwmon chip
# "cpu_thermal" that mirrors such a zone.  On riscv64, the device trees of
# Debian 13's kernel (6.12) name StarFive's JH7100 and JH7110 boards' zone
# cpu-thermal, and the Milk-V Pioneer's (Sophgo SG2042) soc-thermal, beside
# its board-thermal.
#
# Results:
#   SENSOR_PATH                  the form built in; empty for the default
#   ZONE_TEMP_SENSOR             what the command reads: the form, or the
#                                default's path
#   ZONE_TEMP_SENSOR_DEFINITIONS the compile definitions for that form
#   ZONE_TEMP_SENSOR_TODAY       the file it stands for here today, or empty
#   ZONE_TEMP_SENSOR_PICKED      the form configure picked for `cpu`, if it did
#   ZONE_TEMP_SENSOR_CPU         yes where it is known to be the CPU's, else no
#   ZONE_TEMP_SENSOR_KIND        "thermal zone", "hwmon sensor" or "sensor file"
#   ZONE_TEMP_SENSOR_AFTER_BOOT  what the build reads after a reboot, in words

set(zone_temp_default_sensor /sys/class/thermal/thermal_zone7/temp)
set(SENSOR_PATH "" CACHE STRING
    "Sensor the command reads: empty for thermal zone 7, a lasting form (see the README), a path, or cpu to pick this machine's CPU sensor")
set(zone_temp_sensor_example "-DSENSOR_PATH=thermal-zone:x86_pkg_temp")
set(zone_temp_device_form "^(/sys/devices/.+)/hwmon/hwmon\\*/(temp[0-9]+_input)$")
set(zone_temp_chip_form "^hwmon-chip:([^/]+)/(temp[0-9]+_input)$")
set(zone_temp_zone_form "^thermal-zone:(.+)$")

if(NOT SENSOR_PATH STREQUAL "" AND NOT SENSOR_PATH STREQUAL "cpu"
        AND NOT SENSOR_PATH MATCHES "${zone_temp_zone_form}|${zone_temp_chip_form}")
    # IS_ABSOLUTE would take ~/... too, which the shell expands and C does not.
    if(NOT SENSOR_PATH MATCHES "^/")
        message(FATAL_ERROR "SENSOR_PATH is '${SENSOR_PATH}', which is neither an absolute path "
            "nor a lasting form: name the sensor file from /, or by what lasts, for instance "
            "${zone_temp_sensor_example}, or give -DSENSOR_PATH=cpu to pick this machine's CPU "
            "sensor")
    elseif(SENSOR_PATH MATCHES "\\*" AND NOT SENSOR_PATH MATCHES "${zone_temp_device_form}")
        message(FATAL_ERROR "SENSOR_PATH is '${SENSOR_PATH}': a `*` stands only for a chip's "
            "number in a device's hwmon folder, as in "
            "/sys/devices/platform/coretemp.0/hwmon/hwmon*/temp1_input")
    endif()
endif()
# A quote or backslash would end the C string, and a `;` splits CMake's list
# of compile definitions, breaking the compile line.
if(SENSOR_PATH MATCHES "[\"\\\\;]")
    message(FATAL_ERROR "SENSOR_PATH is '${SENSOR_PATH}': a path with a quote, a backslash or "
        "a `;` cannot be built in; name the sensor without them, for instance "
        "${zone_temp_sensor_example}")
endif()

function(zone_temp_read_line variable file)
    set(text "")
    if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
        file(STRINGS "${file}" text LIMIT_COUNT 1)
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# What a form or path names: "thermal zone", "hwmon sensor" or "sensor file".
function(zone_temp_sensor_kind variable path)
    get_filename_component(folder "${path}" DIRECTORY)
    if(path STREQUAL "" OR path MATCHES "${zone_temp_zone_form}" OR (path MATCHES "/temp$"
            AND (EXISTS "${folder}/type" OR path MATCHES "^/sys/class/thermal/")))
        set(kind "thermal zone")
    elseif(path MATCHES "/temp[0-9]+_input$")
        set(kind "hwmon sensor")
    else()
        set(kind "sensor file")
    endif()
    set(${variable} "${kind}" PARENT_SCOPE)
endfunction()

# What the machine says a sensor file measures ("type acpitz", "chip k10temp,
# label Tctl"), and how likely it is the CPU's: `rank` 1 (best) to 7, or 0
# for a sensor not known to be the CPU's.
function(zone_temp_describe_sensor description rank path)
    zone_temp_sensor_kind(kind "${path}")
    set(order 0)
    get_filename_component(folder "${path}" DIRECTORY)
    if(kind STREQUAL "thermal zone")
        zone_temp_read_line(type "${folder}/type")
        set(text "type ${type}")
        if(type STREQUAL "x86_pkg_temp")
            set(order 5)
        elseif(type MATCHES "^(cpu[-_]?[0-9]*[-_]thermal|soc-thermal)$")
            set(order 6)
        endif()
    elseif(kind STREQUAL "hwmon sensor")
        string(REGEX REPLACE "_input$" "_label" label_file "${path}")
        zone_temp_read_line(name "${folder}/name")
        zone_temp_read_line(label "${label_file}")
        set(text "chip ${name}")
        if(NOT label STREQUAL "")
            string(APPEND text ", label ${label}")
        endif()
        foreach(pair "coretemp:Package id [0-9]+=1" "k10temp:Tdie=2" "k10temp:Tctl=3"
                "coretemp:Core [0-9]+=4" "cpu_thermal:.*=7")
            string(REGEX MATCH "^[^=]+" pattern "${pair}")
            if("${name}:${label}" MATCHES "^${pattern}$")
                string(REGEX MATCH "[0-9]$" order "${pair}")
                break()
            endif()
        endforeach()
    else()
        set(text "neither a thermal zone's temp nor a hwmon tempN_input")
    endif()
    if(order GREATER 0)
        string(APPEND text ", likely the CPU")
    endif()
    set(${description} "${text}" PARENT_SCOPE)
    set(${rank} ${order} PARENT_SCOPE)
endfunction()

# The machine's zones' temp files and chips' tempN_input files, as class
# paths, in the kernel's order of names.
function(zone_temp_machine_sensors variable)
    file(GLOB zones LIST_DIRECTORIES true /sys/class/thermal/thermal_zone*)
    set(paths "")
    foreach(zone ${zones})
        if(EXISTS ${zone}/temp)
            list(APPEND paths ${zone}/temp)
        endif()
    endforeach()
    file(GLOB inputs /sys/class/hwmon/hwmon*/temp*_input)
    list(APPEND paths ${inputs})
    set(${variable} "${paths}" PARENT_SCOPE)
endfunction()

# The class entries under FOLDER (/sys/class/thermal or /sys/class/hwmon)
# named PREFIXN whose FILE holds TEXT, and, where LABEL_FILE is given, whose
# LABEL_FILE holds LABEL: the candidates a run-time lookup will meet.
function(zone_temp_entries_holding variable folder prefix file text)
    cmake_parse_arguments(PARSE_ARGV 5 match "" "LABEL_FILE;LABEL" "")
    file(GLOB entries LIST_DIRECTORIES true "${folder}/${prefix}*")
    set(found "")
    foreach(entry ${entries})
        get_filename_component(entry_name "${entry}" NAME)
        if(NOT entry_name MATCHES "^${prefix}[0-9]+$")
            continue()
        endif()
        zone_temp_read_line(value "${entry}/${file}")
        set(label_value "")
        if(match_LABEL_FILE)
            zone_temp_read_line(label_value "${entry}/${match_LABEL_FILE}")
        endif()
        if(value STREQUAL text AND label_value STREQUAL "${match_LABEL}")
            list(APPEND found ${entry_name})
        endif()
    endforeach()
    set(${variable} "${found}" PARENT_SCOPE)
endfunction()

# The lasting form of a sensor file that exists here (PATH), or why it has
# none (`problem`).
function(zone_temp_lasting_form form problem path)
    set(${form} "" PARENT_SCOPE)
    set(${problem} "" PARENT_SCOPE)
    file(REAL_PATH "${path}" real)
    get_filename_component(folder "${real}" DIRECTORY)
    get_filename_component(folder_name "${folder}" NAME)
    get_filename_component(file_name "${real}" NAME)
    get_filename_component(parent "${folder}" DIRECTORY)
    get_filename_component(parent_name "${parent}" NAME)
    if(file_name STREQUAL "temp" AND folder_name MATCHES "^thermal_zone[0-9]+$"
            AND EXISTS "${folder}/type")
        zone_temp_read_line(type "${folder}/type")
        zone_temp_entries_holding(zones /sys/class/thermal thermal_zone type "${type}")
        list(LENGTH zones count)
        if(type MATCHES "[\"\\\\;]")
            set(${problem} "its zone's type '${type}' cannot be built in" PARENT_SCOPE)
        elseif(count GREATER 1)
            list(JOIN zones ", " zones)
            string(CONCAT text "${count} zones have the type ${type} (${zones}), and a zone is known "
                "only by its type")
            set(${problem} "${text}" PARENT_SCOPE)
        else()
            set(${form} "thermal-zone:${type}" PARENT_SCOPE)
        endif()
    elseif(file_name MATCHES "^temp([0-9]+)_input$" AND folder_name MATCHES "^hwmon[0-9]+$")
        set(label_file "temp${CMAKE_MATCH_1}_label")
        if(parent_name STREQUAL "hwmon" AND real MATCHES "^/sys/devices/"
                AND NOT real MATCHES "^/sys/devices/virtual/")
            set(${form} "${parent}/hwmon*/${file_name}" PARENT_SCOPE)
            return()
        endif()
        zone_temp_read_line(name "${folder}/name")
        zone_temp_read_line(label "${folder}/${label_file}")
        zone_temp_entries_holding(chips /sys/class/hwmon hwmon name "${name}"
            LABEL_FILE ${label_file} LABEL "${label}")
        list(LENGTH chips count)
        if(name STREQUAL "" OR "${name}${label}" MATCHES "[\"\\\\;]")
            set(${problem} "its chip's name '${name}' or label '${label}' cannot be built in"
                PARENT_SCOPE)
        elseif(count GREATER 1)
            list(JOIN chips ", " chips)
            string(CONCAT text "${count} chips are named ${name} with that label (${chips}), and "
                "such a chip, in no lasting device folder, is known only by its name")
            set(${problem} "${text}" PARENT_SCOPE)
        else()
            set(${form} "hwmon-chip:${name}/${file_name}" PARENT_SCOPE)
        endif()
    elseif(real MATCHES "^/sys/devices/" AND NOT real MATCHES "^/sys/devices/virtual/")
        set(${form} "${real}" PARENT_SCOPE)
    else()
        set(${problem} "it is neither a thermal zone's temp nor a hwmon chip's tempN_input"
            PARENT_SCOPE)
    endif()
endfunction()

# The class path that a lasting form stands for here today (PATH), or empty;
# `problem` says why there is none where a run would fail.
function(zone_temp_form_today path problem form)
    set(${path} "" PARENT_SCOPE)
    set(found "")
    set(why "")
    if(form MATCHES "${zone_temp_zone_form}")
        zone_temp_entries_holding(found /sys/class/thermal thermal_zone type "${CMAKE_MATCH_1}")
        set(file temp)
        set(folder /sys/class/thermal)
    elseif(form MATCHES "${zone_temp_chip_form}")
        set(name "${CMAKE_MATCH_1}")
        set(file "${CMAKE_MATCH_2}")
        string(REGEX REPLACE "_input$" "_label" label_file "${file}")
        zone_temp_entries_holding(found /sys/class/hwmon hwmon name "${name}")
        set(folder /sys/class/hwmon)
    elseif(form MATCHES "${zone_temp_device_form}")
        set(file "${CMAKE_MATCH_2}")
        file(GLOB found LIST_DIRECTORIES true RELATIVE "${CMAKE_MATCH_1}/hwmon"
            "${CMAKE_MATCH_1}/hwmon/hwmon*")
        set(folder "${CMAKE_MATCH_1}/hwmon")
    else()
        if(EXISTS "${form}")
            set(${path} "${form}" PARENT_SCOPE)
        endif()
        set(${problem} "" PARENT_SCOPE)
        return()
    endif()
    list(LENGTH found count)
    set(today "")
    if(count EQUAL 1)
        set(today "${folder}/${found}/${file}")
        if(folder MATCHES "^/sys/devices/")
            # The chip's class entry, which says its number.
            set(today "/sys/class/hwmon/${found}/${file}")
        endif()
    elseif(count GREATER 1)
        list(JOIN found ", " found)
        set(why "it stands for more than one sensor here (${found}), and a run will refuse it")
    endif()
    set(${path} "${today}" PARENT_SCOPE)
    set(${problem} "${why}" PARENT_SCOPE)
endfunction()

# Sets `variable` to a line for each of the machine's sensors in its lasting
# form, with what it is today, the likely CPU sensors first, best first; and
# `best` to the lasting form of the best CPU sensor, or empty, with `best_note`
# saying where several were as good.
function(zone_temp_list_sensors variable best best_note)
    zone_temp_machine_sensors(paths)
    foreach(order 1 2 3 4 5 6 7 0)
        set(lines_${order} "")
        set(forms_${order} "")
    endforeach()
    foreach(path ${paths})
        zone_temp_describe_sensor(description rank "${path}")
        zone_temp_lasting_form(form problem "${path}")
        if(form STREQUAL "")
            string(APPEND lines_${rank} "\n  ${path}  (${description}; no lasting name: ${problem})")
        else()
            string(APPEND lines_${rank} "\n  ${form}  (today ${path}: ${description})")
            list(APPEND forms_${rank} "${form}")
        endif()
    endforeach()
    set(text "")
    set(first "")
    set(note "")
    foreach(order 1 2 3 4 5 6 7 0)
        string(APPEND text "${lines_${order}}")
        if(first STREQUAL "" AND order GREATER 0 AND forms_${order})
            # The first package's or core's, by its device's path and
            # input's number, not by the chips' numbers of this boot.
            list(SORT forms_${order} COMPARE NATURAL)
            list(GET forms_${order} 0 first)
            list(LENGTH forms_${order} count)
            if(count GREATER 1 AND order EQUAL 4)
                set(note "coretemp has no package sensor here, and its first core's is read")
            elseif(count GREATER 1)
                string(CONCAT note "${count} sensors here are as good (one for each CPU package, or die), "
                    "and the first is read")
            endif()
        endif()
    endforeach()
    set(${variable} "${text}" PARENT_SCOPE)
    set(${best} "${first}" PARENT_SCOPE)
    set(${best_note} "${note}" PARENT_SCOPE)
endfunction()

# The machine's sensors and how to build for one, for a message, from the
# list that configure made once (machine_sensors, machine_cpu).
function(zone_temp_sensor_advice variable)
    set(sensors "${machine_sensors}")
    set(suggestion "${machine_cpu}")
    if(sensors STREQUAL "")
        set(advice "This machine has no thermal zone and no hwmon temperature input.")
    elseif(suggestion STREQUAL "")
        string(CONCAT advice "This machine's sensors, in forms that last across reboots, none of them "
            "known to be the CPU's:${sensors}\nTo build for one of them, name it in SENSOR_PATH.")
    else()
        string(CONCAT advice "This machine's sensors, in forms that last across reboots, the likely CPU "
            "sensors first:${sensors}\nTo build for one of them, name it in SENSOR_PATH, for "
            "instance:\n  cmake -B build '-DSENSOR_PATH=${suggestion}'")
    endif()
    set(${variable} "${advice}" PARENT_SCOPE)
endfunction()

# Reads a sensor once, as the command would.  Sets `problem` to what stops
# the build (the file holds no temperature), or `warning` to why it cannot be
# read now, or neither.
function(zone_temp_check_sensor problem warning path)
    set(${problem} "" PARENT_SCOPE)
    set(${warning} "" PARENT_SCOPE)
    if(IS_DIRECTORY "${path}")
        set(${problem} "is a folder, not a sensor file" PARENT_SCOPE)
        return()
    endif()
    # More than the command reads (32 bytes), so an over-long file shows.
    execute_process(COMMAND head -c 64 "${path}" RESULT_VARIABLE status
        OUTPUT_VARIABLE text ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        string(REGEX REPLACE "^[^\n]*: " "" error "${error}")
        string(STRIP "${error}" error)
        set(${warning} "${error}" PARENT_SCOPE)
        return()
    endif()
    string(LENGTH "${text}" length)
    string(STRIP "${text}" value)
    set(int_range FALSE)
    if(value MATCHES "^([+-]?)0*([0-9]+)$")
        set(digits ${CMAKE_MATCH_2})
        set(limit 2147483647)
        if(CMAKE_MATCH_1 STREQUAL "-")
            set(limit 2147483648)
        endif()
        string(LENGTH "${digits}" width)
        if(width LESS 10 OR (width EQUAL 10 AND NOT digits STRGREATER limit))
            set(int_range TRUE)
        endif()
    endif()
    if(length EQUAL 0)
        set(${problem} "is empty, not a temperature" PARENT_SCOPE)
    elseif(length GREATER 32 OR NOT value MATCHES "^[+-]?[0-9]+$")
        string(REGEX REPLACE "\n.*" "" first_line "${value}")
        set(${problem} "holds '${first_line}', not a temperature in millidegrees" PARENT_SCOPE)
    elseif(NOT int_range)
        set(${problem} "holds ${value}, out of the range of a temperature" PARENT_SCOPE)
    endif()
endfunction()

# The temperature file that a zone's folder or `type`, or a chip's `name` or
# `tempN_label`, stands beside, or empty.
function(zone_temp_sensor_beside variable path)
    get_filename_component(folder "${path}" DIRECTORY)
    set(inputs "")
    if(IS_DIRECTORY "${path}")
        file(GLOB inputs "${path}/temp" "${path}/temp*_input")
    elseif(path MATCHES "/type$")
        file(GLOB inputs "${folder}/temp")
    elseif(path MATCHES "^(.*/temp[0-9]+)_label$")
        file(GLOB inputs "${CMAKE_MATCH_1}_input")
    elseif(path MATCHES "/name$")
        file(GLOB inputs "${folder}/temp*_input")
    endif()
    list(SORT inputs)
    set(first "")
    if(inputs)
        list(GET inputs 0 first)
    endif()
    set(${variable} "${first}" PARENT_SCOPE)
endfunction()

# Stops configure where PATH holds no temperature, naming the one beside it;
# sets `unreadable` to why it cannot be read now, if it cannot.
function(zone_temp_stop_unless_temperature unreadable path)
    zone_temp_check_sensor(problem warning "${path}")
    if(problem)
        zone_temp_describe_sensor(description ignored "${path}")
        zone_temp_sensor_advice(advice)
        zone_temp_sensor_beside(beside "${path}")
        if(beside)
            set(beside "  The temperature beside it: -DSENSOR_PATH=${beside}.")
        endif()
        message(FATAL_ERROR "SENSOR_PATH=${path} ${problem} (${description}).${beside}  "
            ${advice})
    endif()
    set(${unreadable} "${warning}" PARENT_SCOPE)
endfunction()

# Whether a path is numbered: a class entry, or a virtual device.
function(zone_temp_is_numbered variable path)
    if(path MATCHES "^/sys/class/|^/sys/devices/virtual/")
        set(${variable} TRUE PARENT_SCOPE)
    else()
        set(${variable} FALSE PARENT_SCOPE)
    endif()
endfunction()

string(CONCAT lasting_forms "a lasting form: thermal-zone:TYPE for a zone, "
    "/sys/devices/DEVICE/hwmon/hwmon*/tempN_input for a chip of a device, or "
    "hwmon-chip:NAME/tempN_input for a chip with no lasting device folder")

# --- The choice ----------------------------------------------------------------

set(ZONE_TEMP_SENSOR_PICKED "${ZONE_TEMP_SENSOR_PICKED}" CACHE INTERNAL
    "The sensor configure picked for SENSOR_PATH=cpu")
set(ZONE_TEMP_SENSOR_CPU no)
set(ZONE_TEMP_SENSOR_TODAY "")
set(why "")
zone_temp_is_numbered(numbered "${SENSOR_PATH}")
if(NOT SENSOR_PATH STREQUAL "cpu" AND NOT SENSOR_PATH STREQUAL ZONE_TEMP_SENSOR_PICKED)
    set(ZONE_TEMP_SENSOR_PICKED "" CACHE INTERNAL "")
endif()
if(CMAKE_CROSSCOMPILING)
    string(CONCAT list_on_board "On that machine, list its sensors with\n"
        "  grep . /sys/class/thermal/thermal_zone*/type /sys/class/hwmon/hwmon*/name\n"
        "(each zone's temp file lies beside its type, each hwmon chip's tempN_input files "
        "beside its name), and name the CPU's in SENSOR_PATH in ${lasting_forms}; "
        "readlink -f /sys/class/hwmon/hwmonN shows a chip's device folder.")
    if(SENSOR_PATH STREQUAL "cpu")
        message(FATAL_ERROR "SENSOR_PATH=cpu picks the sensor of the machine that configures, "
            "and zone-temp is cross-compiled for ${CMAKE_SYSTEM_PROCESSOR}: configure cannot "
            "see the sensors of the machine it will run on.  " ${list_on_board})
    elseif(numbered)
        message(FATAL_ERROR "SENSOR_PATH=${SENSOR_PATH} is numbered by the order the board's "
            "drivers register, which can change at any boot, and a cross build cannot see the "
            "board to find what lasts.  " ${list_on_board})
    endif()
    if(NOT SENSOR_PATH STREQUAL "")
        message(WARNING "zone-temp is cross-compiled for ${CMAKE_SYSTEM_PROCESSOR}, so configure "
            "cannot see the sensors of the machine it will run on, and builds for SENSOR_PATH="
            "${SENSOR_PATH} unchecked.  " ${list_on_board})
    endif()
else()
    # The machine's sensors, listed once: the pick, the advice and the
    # warnings all read them.
    zone_temp_list_sensors(machine_sensors machine_cpu machine_cpu_note)
    if(SENSOR_PATH STREQUAL "cpu")
        set(picked "${machine_cpu}")
        set(picked_note "${machine_cpu_note}")
        if(NOT picked STREQUAL "")
            set(ZONE_TEMP_SENSOR_CPU yes)
            set(why "picked by configure for SENSOR_PATH=cpu as the best likely CPU sensor")
            if(picked_note)
                string(APPEND why " (${picked_note})")
            endif()
        elseif(EXISTS ${zone_temp_default_sensor})
            zone_temp_lasting_form(picked problem ${zone_temp_default_sensor})
            if(picked STREQUAL "")
                zone_temp_sensor_advice(advice)
                message(FATAL_ERROR "SENSOR_PATH=cpu: configure finds no likely CPU sensor here, "
                    "and thermal zone 7 has no lasting name: ${problem}.  ${advice}")
            endif()
            string(CONCAT why "taken by configure for SENSOR_PATH=cpu as thermal zone 7 is today, since no "
                "sensor here is known to be the CPU's")
        else()
            zone_temp_sensor_advice(advice)
            message(FATAL_ERROR "SENSOR_PATH=cpu: configure finds no likely CPU sensor here, and "
                "no thermal zone 7.  ${advice}")
        endif()
        set(SENSOR_PATH "${picked}" CACHE STRING "" FORCE)
        set(ZONE_TEMP_SENSOR_PICKED "${picked}" CACHE INTERNAL "")
        string(APPEND why ": this build is for this machine")
    elseif(NOT SENSOR_PATH STREQUAL "" AND SENSOR_PATH STREQUAL ZONE_TEMP_SENSOR_PICKED)
        string(CONCAT why "picked by an earlier configure for SENSOR_PATH=cpu: this build is for this "
            "machine")
    elseif(numbered)
        if(NOT EXISTS "${SENSOR_PATH}")
            zone_temp_sensor_advice(advice)
            message(FATAL_ERROR "SENSOR_PATH=${SENSOR_PATH} does not exist on this machine, and "
                "its number could name another sensor after any boot: configure cannot tell "
                "which sensor it is meant to be.  Name it in ${lasting_forms}, or configure "
                "without SENSOR_PATH for thermal zone 7 by its number.  " ${advice})
        endif()
        zone_temp_stop_unless_temperature(ignored "${SENSOR_PATH}")
        zone_temp_lasting_form(lasting problem "${SENSOR_PATH}")
        if(lasting STREQUAL "")
            zone_temp_sensor_advice(advice)
            message(FATAL_ERROR "SENSOR_PATH=${SENSOR_PATH} is numbered, and has no lasting name: "
                "${problem}.  " ${advice})
        endif()
        string(CONCAT why "built as ${lasting}, since ${SENSOR_PATH} is numbered and its number can "
            "pass to another sensor at any boot")
        set(SENSOR_PATH "${lasting}" CACHE STRING "" FORCE)
    elseif(SENSOR_PATH MATCHES "^/sys/devices/.*/hwmon/hwmon[0-9]+/")
        string(REGEX REPLACE "/hwmon/hwmon[0-9]+/" "/hwmon/hwmon*/" lasting "${SENSOR_PATH}")
        message(WARNING "SENSOR_PATH=${SENSOR_PATH} is read as written: it names its device's "
            "chip by the number it has in this boot, so after a reboot it may go missing.  To "
            "read that chip whatever its number:\n  cmake -B build '-DSENSOR_PATH=${lasting}'")
    endif()

    # The file it stands for today, checked as the command would read it.
    set(sensor "${SENSOR_PATH}")
    if(sensor STREQUAL "")
        set(sensor ${zone_temp_default_sensor})
        set(why "the default: thermal zone 7 by its number")
    endif()
    zone_temp_form_today(today problem "${sensor}")
    if(problem)
        zone_temp_sensor_advice(advice)
        message(FATAL_ERROR "SENSOR_PATH=${sensor}: ${problem}.  " ${advice})
    endif()
    set(ZONE_TEMP_SENSOR_TODAY "${today}")
    if(today STREQUAL "")
        zone_temp_sensor_advice(advice)
        message(WARNING "zone-temp builds for ${sensor}, which is not on this machine: it "
            "reports it missing when run here.  " ${advice})
    else()
        zone_temp_describe_sensor(description rank "${today}")
        zone_temp_stop_unless_temperature(unreadable "${today}")
        if(rank GREATER 0)
            set(ZONE_TEMP_SENSOR_CPU yes)
        endif()
        if(NOT today STREQUAL sensor)
            set(description "today ${today}: ${description}")
        endif()
        if(why)
            set(why ", ${why}")
        endif()
        message(STATUS "zone-temp: reads ${sensor} (${description})${why}")
        if(unreadable)
            message(WARNING "The sensor file ${today} cannot be read now: ${unreadable}.  "
                "zone-temp builds for it all the same, and reports that reason whenever a "
                "run cannot read it.")
        endif()
        if(rank EQUAL 0 AND NOT machine_cpu STREQUAL "")
            message(WARNING "${sensor} (${description}) is not known to be the CPU's, and this "
                "machine has a likely CPU sensor: ${machine_cpu}.  To build for that one:\n"
                "  cmake -B build '-DSENSOR_PATH=${machine_cpu}'")
        endif()
    endif()
endif()

set(ZONE_TEMP_SENSOR "${SENSOR_PATH}")
if(ZONE_TEMP_SENSOR STREQUAL "")
    set(ZONE_TEMP_SENSOR ${zone_temp_default_sensor})
endif()
zone_temp_sensor_kind(ZONE_TEMP_SENSOR_KIND "${SENSOR_PATH}")

# The compile definitions of each form, and what it reads after a reboot.
set(name_definition "SENSOR_NAME=\"${ZONE_TEMP_SENSOR}\"")
if(SENSOR_PATH MATCHES "${zone_temp_zone_form}")
    set(ZONE_TEMP_SENSOR_DEFINITIONS "SENSOR_ZONE_TYPE=\"${CMAKE_MATCH_1}\"" ${name_definition})
    string(CONCAT ZONE_TEMP_SENSOR_AFTER_BOOT "the one thermal zone of type ${CMAKE_MATCH_1}, whatever its "
        "number.  Where there is none, or more than one, it fails, naming them")
elseif(SENSOR_PATH MATCHES "${zone_temp_chip_form}")
    set(name "${CMAKE_MATCH_1}")
    set(input "${CMAKE_MATCH_2}")
    set(ZONE_TEMP_SENSOR_DEFINITIONS "SENSOR_CHIP_NAME=\"${name}\"" "SENSOR_INPUT=\"${input}\""
        ${name_definition})
    set(ZONE_TEMP_SENSOR_AFTER_BOOT "the ${input} of the one hwmon chip named ${name}")
    string(REGEX REPLACE "_input$" "_label" label_file "${input}")
    set(label "")
    if(ZONE_TEMP_SENSOR_TODAY)
        get_filename_component(chip "${ZONE_TEMP_SENSOR_TODAY}" DIRECTORY)
        zone_temp_read_line(label "${chip}/${label_file}")
    endif()
    if(NOT label STREQUAL "")
        list(APPEND ZONE_TEMP_SENSOR_DEFINITIONS "SENSOR_CHIP_LABEL=\"${label}\""
            "SENSOR_LABEL_FILE=\"${label_file}\"")
        string(APPEND ZONE_TEMP_SENSOR_AFTER_BOOT " whose ${label_file} is ${label}")
    endif()
    string(APPEND ZONE_TEMP_SENSOR_AFTER_BOOT ", whatever its number.  Where there is none, or "
        "more than one, it fails, naming them")
elseif(SENSOR_PATH MATCHES "${zone_temp_device_form}")
    set(ZONE_TEMP_SENSOR_DEFINITIONS "SENSOR_DEVICE_HWMON=\"${CMAKE_MATCH_1}/hwmon\""
        "SENSOR_INPUT=\"${CMAKE_MATCH_2}\"" ${name_definition})
    string(CONCAT ZONE_TEMP_SENSOR_AFTER_BOOT "the ${CMAKE_MATCH_2} of the one chip in the device's "
        "folder ${CMAKE_MATCH_1}/hwmon, whatever its number.  Where the device has no chip (its "
        "driver not loaded), it fails")
elseif(SENSOR_PATH STREQUAL "")
    set(ZONE_TEMP_SENSOR_DEFINITIONS "")
    string(CONCAT ZONE_TEMP_SENSOR_AFTER_BOOT "thermal zone 7 by its number, whichever sensor the kernel "
        "gives that number at a boot")
else()
    set(ZONE_TEMP_SENSOR_DEFINITIONS "SENSOR_PATH=\"${SENSOR_PATH}\"")
    string(CONCAT ZONE_TEMP_SENSOR_AFTER_BOOT "the file as it is named, which can go missing, but not pass "
        "to another sensor")
endif()
