# SPDX-License-Identifier: MIT
#
# Decides which sensor file the command reads: SENSOR_PATH, fixed in the
# binary, which takes no options and reads no environment.
#
# - An absolute path is checked against this machine, when configure runs
#   on it.  A folder, or a file whose text is not a temperature as the
#   command reads it (a zone's `type`, a chip's `name` or a `temp1_label`),
#   stops configure.  A file that cannot be read now (a sensor not ready, a
#   refused read) is a warning: it may read when the command runs.  A
#   missing file is a warning too, since a package may well be built on a
#   machine without the sensor.  Each lists the machine's sensors, the
#   likely CPU sensors first.  A sensor that is not a likely CPU sensor on a
#   machine that has one is a warning that names the CPU's.
# - `cpu` asks configure to pick this machine's sensor: the first likely CPU
#   sensor of that list, else thermal zone 7 if it exists; otherwise
#   configure stops with the list.  The path picked replaces `cpu` in
#   SENSOR_PATH, so the manual page, the package and a later configure name
#   the real file, and ZONE_TEMP_SENSOR_PICKED records that configure picked
#   it.  Such a build is for this machine alone.
# - A cross build cannot see the board's sensors: it refuses `cpu`, and
#   builds any path unchecked, saying how to list the board's sensors.
#
# The likely CPU sensors, from the kernel's documentation of their drivers:
# the x86_pkg_temp zone (driver-api/thermal/x86_pkg_temperature_thermal),
# coretemp's "Package id N" (hwmon/coretemp), k10temp's Tctl and Tdie
# (hwmon/k10temp), and the zones that ARM boards' device trees name
# cpu-thermal or cpu_thermal, with the hwmon chip "cpu_thermal" that
# mirrors such a zone.
#
# Results:
#   SENSOR_PATH              the file the command reads
#   ZONE_TEMP_SENSOR_PICKED  the path configure picked for `cpu`, if it did
#   ZONE_TEMP_SENSOR_KIND    what the path names, for the manual page and
#                            the package: "thermal zone", "hwmon sensor" or
#                            "sensor file"

set(zone_temp_default_sensor /sys/class/thermal/thermal_zone7/temp)
set(SENSOR_PATH ${zone_temp_default_sensor} CACHE STRING
    "Sensor file the command reads: a thermal zone's temp, a hwmon tempN_input, or cpu to pick this machine's CPU sensor")
set(zone_temp_cpu_zone_types "^(x86_pkg_temp|cpu[-_]?[0-9]*[-_]thermal)$")
set(zone_temp_cpu_chips "^(coretemp:Package id [0-9]+|k10temp:(Tctl|Tdie)|cpu_thermal:.*)$")
set(zone_temp_sensor_example "-DSENSOR_PATH=${zone_temp_default_sensor}")

if(NOT SENSOR_PATH STREQUAL "cpu")
    # IS_ABSOLUTE would take ~/... too, which the shell expands and C does not.
    if(NOT SENSOR_PATH MATCHES "^/")
        message(FATAL_ERROR "SENSOR_PATH is '${SENSOR_PATH}', which is not an absolute path: "
            "name the sensor file from /, for instance ${zone_temp_sensor_example}, or give "
            "-DSENSOR_PATH=cpu to pick this machine's CPU sensor")
    elseif(SENSOR_PATH MATCHES "[\"\\\\]")
        message(FATAL_ERROR "SENSOR_PATH is '${SENSOR_PATH}': a path with a quote or a "
            "backslash cannot be built in; name the file without them, for instance "
            "${zone_temp_sensor_example}")
    endif()
endif()

function(zone_temp_read_line variable file)
    set(text "")
    if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
        file(STRINGS ${file} text LIMIT_COUNT 1)
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# What a path names: "thermal zone" (a zone's temp, beside its type),
# "hwmon sensor" (a chip's tempN_input) or "sensor file".
function(zone_temp_sensor_kind variable path)
    get_filename_component(folder "${path}" DIRECTORY)
    if(path MATCHES "/temp$" AND (EXISTS "${folder}/type" OR path MATCHES "^/sys/class/thermal/"))
        set(kind "thermal zone")
    elseif(path MATCHES "/temp[0-9]+_input$")
        set(kind "hwmon sensor")
    else()
        set(kind "sensor file")
    endif()
    set(${variable} "${kind}" PARENT_SCOPE)
endfunction()

# What the machine says a sensor file measures: "type acpitz", "chip k10temp,
# label Tctl".  Sets `cpu` to whether it is a likely CPU sensor.
function(zone_temp_describe_sensor description cpu path)
    zone_temp_sensor_kind(kind "${path}")
    set(likely FALSE)
    if(kind STREQUAL "thermal zone")
        get_filename_component(zone "${path}" DIRECTORY)
        zone_temp_read_line(type "${zone}/type")
        set(text "type ${type}")
        if(type MATCHES "${zone_temp_cpu_zone_types}")
            set(likely TRUE)
        endif()
    elseif(kind STREQUAL "hwmon sensor")
        get_filename_component(chip "${path}" DIRECTORY)
        string(REGEX REPLACE "_input$" "_label" label_file "${path}")
        zone_temp_read_line(name "${chip}/name")
        zone_temp_read_line(label "${label_file}")
        set(text "chip ${name}")
        if(NOT label STREQUAL "")
            string(APPEND text ", label ${label}")
        endif()
        if("${name}:${label}" MATCHES "${zone_temp_cpu_chips}")
            set(likely TRUE)
        endif()
    else()
        set(text "neither a thermal zone's temp nor a hwmon tempN_input")
    endif()
    if(likely)
        string(APPEND text ", likely the CPU")
    endif()
    set(${description} "${text}" PARENT_SCOPE)
    set(${cpu} ${likely} PARENT_SCOPE)
endfunction()

# Sets `variable` to a line for each of the machine's sensors, the likely CPU
# sensors first, and `first_cpu` to the first of those, or empty.
function(zone_temp_list_sensors variable first_cpu)
    file(GLOB zones LIST_DIRECTORIES true /sys/class/thermal/thermal_zone*)
    set(paths "")
    foreach(zone ${zones})
        if(EXISTS ${zone}/temp)
            list(APPEND paths ${zone}/temp)
        endif()
    endforeach()
    file(GLOB inputs /sys/class/hwmon/hwmon*/temp*_input)
    list(APPEND paths ${inputs})
    set(cpu_lines "")
    set(other_lines "")
    set(first "")
    foreach(path ${paths})
        zone_temp_describe_sensor(description cpu ${path})
        if(cpu)
            string(APPEND cpu_lines "\n  ${path}  (${description})")
            if(first STREQUAL "")
                set(first ${path})
            endif()
        else()
            string(APPEND other_lines "\n  ${path}  (${description})")
        endif()
    endforeach()
    set(${variable} "${cpu_lines}${other_lines}" PARENT_SCOPE)
    set(${first_cpu} "${first}" PARENT_SCOPE)
endfunction()

# The machine's sensors and how to build for one, for a message.
function(zone_temp_sensor_advice variable)
    zone_temp_list_sensors(sensors suggestion)
    if(sensors STREQUAL "")
        set(advice "This machine has no thermal zone and no hwmon temperature input.")
    elseif(suggestion STREQUAL "")
        set(advice "This machine's sensors, none of them known to be the CPU's:${sensors}\n"
            "To build for one of them, name it in SENSOR_PATH.")
    else()
        set(advice "This machine's sensors, the likely CPU sensors first:${sensors}\n"
            "To build for one of them, name it in SENSOR_PATH, for instance:\n"
            "  cmake -B build -DSENSOR_PATH=${suggestion}")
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
    list(LENGTH inputs count)
    set(first "")
    if(count GREATER 0)
        list(GET inputs 0 first)
    endif()
    set(${variable} "${first}" PARENT_SCOPE)
endfunction()

set(ZONE_TEMP_SENSOR_PICKED "${ZONE_TEMP_SENSOR_PICKED}" CACHE INTERNAL
    "The sensor configure picked for SENSOR_PATH=cpu")
if(CMAKE_CROSSCOMPILING)
    set(list_on_board "On that machine, list its sensors with\n"
        "  grep . /sys/class/thermal/thermal_zone*/type /sys/class/hwmon/hwmon*/name\n"
        "(each zone's temp file lies beside its type, each hwmon chip's tempN_input files "
        "beside its name), and build for the CPU's by naming it in SENSOR_PATH, for instance\n"
        "  -DSENSOR_PATH=/sys/class/thermal/thermal_zone0/temp")
    if(SENSOR_PATH STREQUAL "cpu")
        message(FATAL_ERROR "SENSOR_PATH=cpu picks the sensor of the machine that configures, "
            "and zone-temp is cross-compiled for ${CMAKE_SYSTEM_PROCESSOR}: configure cannot "
            "see the sensors of the machine it will run on.  " ${list_on_board})
    endif()
    message(WARNING "zone-temp is cross-compiled for ${CMAKE_SYSTEM_PROCESSOR}, so configure "
        "cannot see the sensors of the machine it will run on, and builds for SENSOR_PATH="
        "${SENSOR_PATH} unchecked.  " ${list_on_board})
    set(ZONE_TEMP_SENSOR_PICKED "" CACHE INTERNAL "")
else()
    zone_temp_list_sensors(sensors cpu_sensor)
    set(why "")
    if(SENSOR_PATH STREQUAL "cpu")
        if(NOT cpu_sensor STREQUAL "")
            set(picked ${cpu_sensor})
            set(why "the first likely CPU sensor")
        elseif(EXISTS ${zone_temp_default_sensor})
            set(picked ${zone_temp_default_sensor})
            set(why "thermal zone 7, since no sensor here is known to be the CPU's")
        else()
            zone_temp_sensor_advice(advice)
            message(FATAL_ERROR "SENSOR_PATH=cpu: configure finds no likely CPU sensor here, and "
                "no thermal zone 7.  ${advice}")
        endif()
        set(SENSOR_PATH ${picked} CACHE STRING "" FORCE)
        set(ZONE_TEMP_SENSOR_PICKED ${picked} CACHE INTERNAL "")
        set(why ", picked by configure for SENSOR_PATH=cpu as ${why}: this build is for this machine")
    elseif(SENSOR_PATH STREQUAL ZONE_TEMP_SENSOR_PICKED)
        set(why ", picked by an earlier configure for SENSOR_PATH=cpu: this build is for this machine")
    else()
        set(ZONE_TEMP_SENSOR_PICKED "" CACHE INTERNAL "")
    endif()

    if(EXISTS "${SENSOR_PATH}")
        zone_temp_describe_sensor(description cpu "${SENSOR_PATH}")
        zone_temp_check_sensor(problem unreadable "${SENSOR_PATH}")
        if(problem)
            zone_temp_sensor_advice(advice)
            zone_temp_sensor_beside(beside "${SENSOR_PATH}")
            if(beside)
                set(beside "  The temperature beside it: -DSENSOR_PATH=${beside}.")
            endif()
            message(FATAL_ERROR "SENSOR_PATH=${SENSOR_PATH} ${problem} (${description}).${beside}  "
                ${advice})
        endif()
        message(STATUS "zone-temp: reads ${SENSOR_PATH} (${description})${why}")
        if(unreadable)
            message(WARNING "The sensor file ${SENSOR_PATH} cannot be read now: ${unreadable}.  "
                "zone-temp builds for it all the same, and reports that reason whenever a "
                "run cannot read it.")
        endif()
        if(NOT cpu AND NOT cpu_sensor STREQUAL "")
            message(WARNING "The sensor file ${SENSOR_PATH} (${description}) is not known to be "
                "the CPU's, and this machine has a likely CPU sensor: ${cpu_sensor}.  To build "
                "for that one:\n  cmake -B build -DSENSOR_PATH=${cpu_sensor}")
        endif()
    else()
        zone_temp_sensor_advice(advice)
        message(WARNING "The sensor file ${SENSOR_PATH} does not exist on this machine: "
            "zone-temp builds for it all the same, and reports it missing when run here.  "
            ${advice})
    endif()
endif()
zone_temp_sensor_kind(ZONE_TEMP_SENSOR_KIND "${SENSOR_PATH}")
