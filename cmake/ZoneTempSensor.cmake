# SPDX-License-Identifier: MIT
#
# Decides which sensor the command reads, fixed in the binary, which takes no
# options and reads no environment.  SENSOR_PATH names it: empty for thermal
# zone 7 by its number, `cpu` to pick this machine's CPU sensor, a lasting
# form (README.md, src/lookup.h) or a path.
#
# What a sensor is, and what names it across reboots, is decided once, in
# C++: a native configure builds configure's helper (src/sensor-helper.cpp)
# from the code the command finds its sensor with, and runs it on this
# machine's /sys.  try_compile builds it with the project's own compiler and
# flags and no second configure; it is built again only when its sources
# change.  The helper prints nothing: it answers in files, which this module
# reads as data.  A cross build cannot see the board: it refuses `cpu` and
# numbered paths, and builds the other forms unchecked (the compiler still
# stops on a malformed one).
#
# Results:
#   SENSOR_PATH                 the form built in; empty for the default
#   ZONE_TEMP_SENSOR            what the command reads: the form, or the
#                               default's path
#   ZONE_TEMP_SENSOR_LABEL      the label a chip's input has, checked at runs
#   ZONE_TEMP_SENSOR_TODAY      the file it stands for here today, or empty
#   ZONE_TEMP_SENSOR_PICKED     the form configure picked for `cpu`, if it did
#   ZONE_TEMP_SENSOR_CPU        yes where it is known to be the CPU's, else no
#   ZONE_TEMP_SENSOR_KIND       "thermal zone", "hwmon sensor" or "sensor file"
#   ZONE_TEMP_SENSOR_AFTER_BOOT what the build reads after a reboot, in words
#   zone_temp_sensor_header()   writes the header that names a build's sensor

set(SENSOR_PATH "" CACHE STRING
    "Sensor the command reads: empty for thermal zone 7, a lasting form (see the README), a path, or cpu to pick this machine's CPU sensor")
set(ZONE_TEMP_SENSOR_PICKED "${ZONE_TEMP_SENSOR_PICKED}" CACHE INTERNAL
    "The sensor configure picked for SENSOR_PATH=cpu")
set(zone_temp_default_sensor /sys/class/thermal/thermal_zone7/temp)
if(SENSOR_PATH MATCHES ";")
    message(FATAL_ERROR "SENSOR_PATH is '${SENSOR_PATH}': a `;` splits CMake's lists, so a path "
        "with one cannot be built in; name the sensor without it, for instance "
        "-DSENSOR_PATH=thermal-zone:x86_pkg_temp")
endif()

# Stops where TEXT holds a control character, which no line of a manual page
# or a package's control file can hold.
function(zone_temp_refuse_control text what)
    foreach(code RANGE 1 31)
        string(ASCII ${code} control)
        string(FIND "${text}" "${control}" at)
        if(at GREATER -1)
            message(FATAL_ERROR "${what} holds a control character, which ${PROJECT_NAME} cannot "
                "name in its manual page and package")
        endif()
    endforeach()
endfunction()

# TEXT as a C string literal: every byte that is not plain printable ASCII,
# and every quote, backslash and question mark, as an octal escape, so
# nothing read from a machine or a setting can end the literal.  A CMake
# string holds no zero byte, the one byte a C string cannot.
function(zone_temp_c_string variable text)
    string(HEX "${text}" hex)
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(literal "")
    foreach(byte IN LISTS bytes)
        math(EXPR value "0x${byte}")
        if(value GREATER 31 AND value LESS 127 AND NOT value EQUAL 34 AND NOT value EQUAL 63
                AND NOT value EQUAL 92)
            string(ASCII ${value} character)
            string(APPEND literal "${character}")
        else()
            math(EXPR high "${value} / 64")
            math(EXPR middle "${value} / 8 % 8")
            math(EXPR low "${value} % 8")
            string(APPEND literal "\\${high}${middle}${low}")
        endif()
    endforeach()
    set(${variable} "\"${literal}\"" PARENT_SCOPE)
endfunction()

# Writes FILE, the header that names the sensor a build reads: its form, the
# label of a chip's input, and the folder that stands for / (the tests'
# fixture machines), one constant of escaped data.
function(zone_temp_sensor_header file form label root)
    string(LENGTH "${root}${form}" length)
    if(length GREATER 4095)
        message(FATAL_ERROR "The sensor '${form}' is longer than a path can be")
    endif()
    zone_temp_c_string(form "${form}")
    zone_temp_c_string(label "${label}")
    zone_temp_c_string(root "${root}")
    file(CONFIGURE OUTPUT "${file}" CONTENT "// Written by configure: the sensor this build reads.
#pragma once
#include \"lookup.h\"
constexpr sensor_name sensor = {${form}, ${label}, ${root}};
")
endfunction()

# Configure's helper, which the tests build too.
set(zone_temp_helper_sources ${PROJECT_SOURCE_DIR}/src/sensor-helper.cpp
    ${PROJECT_SOURCE_DIR}/src/sensors.cpp)
set(ZONE_TEMP_SENSOR_LABEL "")
set(ZONE_TEMP_SENSOR_TODAY "")
set(ZONE_TEMP_SENSOR_CPU no)
# A native build asks configure's helper, built for this machine with the
# project's compiler; where that compiler cannot build it (one with no C++
# standard library, which the command does without), configure is as blind
# as a cross build's.
set(blind "")
if(CMAKE_CROSSCOMPILING)
    string(CONCAT blind "zone-temp is cross-compiled for ${CMAKE_SYSTEM_PROCESSOR}, so configure "
        "cannot see the sensors of the machine it will run on")
else()
    # A helper that another tree of the same source built (the tests' nested
    # configures pass theirs) spares building one.
    set(ZONE_TEMP_SENSOR_HELPER "" CACHE FILEPATH "configure's sensor helper, prebuilt")
    mark_as_advanced(ZONE_TEMP_SENSOR_HELPER)
    set(helper ${PROJECT_BINARY_DIR}/zone-temp-sensors)
    set(sources ${zone_temp_helper_sources} ${PROJECT_SOURCE_DIR}/src/sensors.h
        ${PROJECT_SOURCE_DIR}/src/lookup.h ${PROJECT_SOURCE_DIR}/src/reading.h)
    if(EXISTS "${ZONE_TEMP_SENSOR_HELPER}")
        set(helper ${ZONE_TEMP_SENSOR_HELPER})
    endif()
    set(stale NOT EXISTS ${helper})
    foreach(source ${sources})
        list(APPEND stale OR ${source} IS_NEWER_THAN ${helper})
    endforeach()
    if(${stale})
        try_compile(helper_built ${PROJECT_BINARY_DIR}/sensor-helper
            SOURCES ${zone_temp_helper_sources}
            COMPILE_DEFINITIONS -D_FILE_OFFSET_BITS=64 CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON
            OUTPUT_VARIABLE log COPY_FILE ${helper})
        # try_compile keeps its result in the cache; the helper's age decides.
        set(built ${helper_built})
        unset(helper_built CACHE)
        if(NOT built)
            string(REGEX MATCH "[^\n]*(error|cannot find)[^\n]*" error "${log}")
            string(CONCAT blind "configure's sensor helper does not build with "
                "${CMAKE_CXX_COMPILER} (${error}), so configure cannot see this machine's "
                "sensors")
        endif()
    endif()
endif()

if(blind)
    string(CONCAT list_on_board "On that machine, list its sensors with\n"
        "  grep . /sys/class/thermal/thermal_zone*/type /sys/class/hwmon/hwmon*/name\n"
        "(each zone's temp file lies beside its type, each hwmon chip's tempN_input files "
        "beside its name), and name the CPU's in SENSOR_PATH in a lasting form (README.md); "
        "readlink -f /sys/class/hwmon/hwmonN shows a chip's device folder.")
    if(SENSOR_PATH STREQUAL "cpu")
        message(FATAL_ERROR "SENSOR_PATH=cpu picks the sensor of the machine that configures, "
            "and ${blind}.  " ${list_on_board})
    elseif(SENSOR_PATH MATCHES "^/sys/(class|bus|devices/virtual)/|//|/\\.\\.?(/|$)|/(hwmon|nvme|thermal_zone)[0-9]+(/|$)")
        message(FATAL_ERROR "SENSOR_PATH=${SENSOR_PATH} is numbered by the order the board's "
            "drivers register, which can change at any boot, and ${blind} to find what "
            "lasts.  " ${list_on_board})
    elseif(NOT SENSOR_PATH STREQUAL "")
        message(WARNING "${blind}, and builds for SENSOR_PATH=${SENSOR_PATH} unchecked.  "
            ${list_on_board})
    endif()
    set(ZONE_TEMP_SENSOR_PICKED "" CACHE INTERNAL "")
else()
    set(answers ${PROJECT_BINARY_DIR}/sensor-answers)
    file(REMOVE_RECURSE ${answers})
    file(MAKE_DIRECTORY ${answers})
    execute_process(COMMAND ${helper} / "${SENSOR_PATH}" "${ZONE_TEMP_SENSOR_PICKED}" ${answers}
        RESULT_VARIABLE status)
    file(GLOB answer_files ${answers}/*)
    foreach(answer_file ${answer_files})
        get_filename_component(answer ${answer_file} NAME)
        file(READ ${answer_file} answer_${answer})
    endforeach()
    file(GLOB warnings ${answers}/warning*)
    foreach(warning ${warnings})
        get_filename_component(warning ${warning} NAME)
        message(WARNING "${answer_${warning}}")
    endforeach()
    if(NOT status EQUAL 0)
        if(NOT DEFINED answer_error)
            set(answer_error "configure's sensor helper failed: ${status}")
        endif()
        message(FATAL_ERROR "${answer_error}")
    endif()
    if(DEFINED answer_status)
        message(STATUS "${answer_status}")
    endif()
    if(NOT SENSOR_PATH STREQUAL "")
        set(SENSOR_PATH "${answer_form}" CACHE STRING "" FORCE)
    endif()
    set(ZONE_TEMP_SENSOR_PICKED "${answer_picked}" CACHE INTERNAL "")
    set(ZONE_TEMP_SENSOR_LABEL "${answer_label}")
    set(ZONE_TEMP_SENSOR_CPU ${answer_cpu})
    if(DEFINED answer_today)
        set(ZONE_TEMP_SENSOR_TODAY "${answer_today}")
    endif()
endif()

set(ZONE_TEMP_SENSOR "${SENSOR_PATH}")
if(ZONE_TEMP_SENSOR STREQUAL "")
    set(ZONE_TEMP_SENSOR ${zone_temp_default_sensor})
endif()
zone_temp_refuse_control("SENSOR_PATH=${ZONE_TEMP_SENSOR}" "SENSOR_PATH")

# The words of the manual page and the package for each form.
set(label "")
if(NOT ZONE_TEMP_SENSOR_LABEL STREQUAL "")
    set(label " with the label the input had when it was built")
endif()
set(ZONE_TEMP_SENSOR_KIND "sensor file")
if(SENSOR_PATH STREQUAL "" OR SENSOR_PATH MATCHES "^thermal-zone:(.*)|/thermal_zone/temp$")
    set(ZONE_TEMP_SENSOR_KIND "thermal zone")
elseif(SENSOR_PATH MATCHES "^hwmon-chip:|/temp[0-9]+_input$")
    set(ZONE_TEMP_SENSOR_KIND "hwmon sensor")
endif()
if(SENSOR_PATH STREQUAL "")
    string(CONCAT ZONE_TEMP_SENSOR_AFTER_BOOT "thermal zone 7 by its number, whichever sensor the "
        "kernel gives that number at a boot")
elseif(SENSOR_PATH MATCHES "^thermal-zone:(.*)")
    string(CONCAT ZONE_TEMP_SENSOR_AFTER_BOOT "the one thermal zone of type ${CMAKE_MATCH_1}, "
        "whatever its number.  Where there is none, or more than one, it fails, naming them.  "
        "Were its zone gone and another of that type in its place, it would read that one")
elseif(SENSOR_PATH MATCHES "^hwmon-chip:([^/]*)/(.*)")
    string(CONCAT ZONE_TEMP_SENSOR_AFTER_BOOT "the ${CMAKE_MATCH_2} of the one hwmon chip named "
        "${CMAKE_MATCH_1}${label}, whatever its number.  Where there is none, or more than one, it "
        "fails, naming them.  Were its chip gone and another such in its place, it would read "
        "that one")
elseif(SENSOR_PATH MATCHES "\\*")
    string(CONCAT ZONE_TEMP_SENSOR_AFTER_BOOT "the file of the one chip in its device's folder, "
        "whatever the numbers the kernel gives it (each `*`).  Where the device has no chip (its "
        "driver not loaded), or more than one, it fails")
else()
    string(CONCAT ZONE_TEMP_SENSOR_AFTER_BOOT "the file as it is named, which can go missing, but "
        "not pass to another sensor")
endif()
