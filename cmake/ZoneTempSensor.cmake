# SPDX-License-Identifier: MIT
#
# Decides the sensor the command reads: SENSOR_PATH, empty for zone 7 by its
# number, `cpu`, a lasting name or a path (doc/sensors.md).  A native
# configure runs configure's helper, which proves the name with the run's own
# lookup and answers in files, read here as data; the whole name stays in
# SENSOR_PATH, and configuring again checks exactly that.  A cross build
# refuses `cpu`, and its compiler a name it cannot hold.  Results:
# SENSOR_PATH, ZONE_TEMP_SENSOR and its _HINT, _PICKED, _CPU, _TODAY, _KIND,
# and the words for its kind, _WORDS and _AFTER_BOOT.

set(SENSOR_PATH "" CACHE STRING
    "Sensor the command reads: empty for thermal zone 7, a lasting name (doc/sensors.md), a path, or cpu to pick this machine's CPU sensor")
if(SENSOR_PATH MATCHES ";")
    message(FATAL_ERROR "SENSOR_PATH=${SENSOR_PATH}: a `;` splits CMake's lists, so a path with one cannot be built in")
endif()

# Writes FILE, the header that names a build's sensor, the folder that
# stands for / (the tests' fixtures) and an ACPI zone's device: every byte
# but printable ASCII, and every quote, backslash and question mark, as an
# octal escape, with no expansion of any kind, and only where it changed, so
# as to rebuild nothing.
function(zone_temp_sensor_header file name root hint)
    set(literals "")
    set(old "")
    foreach(text name root hint)
        string(HEX "${${text}}" hex)
        string(REGEX MATCHALL ".." bytes "${hex}")
        set(literal "")
        foreach(byte IN LISTS bytes)
            math(EXPR value "0x${byte}")
            math(EXPR octal "1000 + ${value} / 64 * 100 + ${value} / 8 % 8 * 10 + ${value} % 8")
            string(SUBSTRING "${octal}" 1 3 octal)
            set(octal "\\${octal}")
            if(value GREATER 31 AND value LESS 127 AND NOT value MATCHES "^(34|63|92)$")
                string(ASCII ${value} octal)
            endif()
            string(APPEND literal "${octal}")
        endforeach()
        string(APPEND literals "\"${literal}\", ")
    endforeach()
    string(CONCAT text "// Written by configure: the sensor this build reads.\n#pragma once\n"
        "#include \"lookup.h\"\nconstexpr sensor_name sensor = {${literals}};\n")
    if(EXISTS "${file}")
        file(READ "${file}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${file}" "${text}")
    endif()
endfunction()
# The tests' nested configures are handed the outer tree's helper to run.
set(ZONE_TEMP_SENSOR_HELPER "" CACHE FILEPATH "configure's sensor helper, prebuilt")
mark_as_advanced(ZONE_TEMP_SENSOR_HELPER)
set(helper "${ZONE_TEMP_SENSOR_HELPER}")
if(CMAKE_CROSSCOMPILING)
    set(blind "zone-temp is cross-compiled for ${CMAKE_SYSTEM_PROCESSOR}, so configure cannot see the sensors of the machine it will run on")
elseif(helper STREQUAL "")
    set(helper ${PROJECT_BINARY_DIR}/zone-temp-sensors)
    # A change to the helper configures again, and builds it again.
    set(stale NOT EXISTS ${helper})
    foreach(source sensor-helper.cpp lookup.h reading.h)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS src/${source})
        list(APPEND stale OR ${PROJECT_SOURCE_DIR}/src/${source} IS_NEWER_THAN ${helper})
    endforeach()
    if(${stale})
        # A compiler with no C++ library (the command needs none) leaves it blind.
        try_compile(helper_built ${PROJECT_BINARY_DIR}/sensor-helper
            SOURCES ${PROJECT_SOURCE_DIR}/src/sensor-helper.cpp CXX_STANDARD 17
            CXX_STANDARD_REQUIRED ON OUTPUT_VARIABLE log COPY_FILE ${helper})
        if(NOT helper_built)
            string(REGEX MATCH "[^\n]*(error|cannot find)[^\n]*" error "${log}")
            set(blind "configure's sensor helper does not build with ${CMAKE_CXX_COMPILER} (${error}), so configure cannot see this machine's sensors")
        endif()
        unset(helper_built CACHE)
    endif()
endif()

# The default is lookup.h's, where the run takes it from.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/lookup.h default_sensor
    REGEX "^constexpr char default_sensor\\[\\] = \"")
string(REGEX MATCH "\"([^\"]*)\"" default_sensor "${default_sensor}")
set(default_sensor "${CMAKE_MATCH_1}")
set(answer_name "${SENSOR_PATH}")
set(answer_hint "")
set(answer_cpu no)
set(answer_kind unchecked)
if(SENSOR_PATH STREQUAL "")
    set(answer_name "${default_sensor}")
    set(answer_kind default)
endif()
if(blind)
    set(on_board "On that machine, list its sensors with\n  grep . /sys/class/thermal/thermal_zone*/type /sys/class/hwmon/hwmon*/name\nand name the CPU's in SENSOR_PATH by what lasts (doc/sensors.md).")
    if(SENSOR_PATH STREQUAL "cpu")
        message(FATAL_ERROR "SENSOR_PATH=cpu picks the sensor of the machine that configures, and ${blind}.  ${on_board}")
    elseif(NOT SENSOR_PATH STREQUAL "")
        message(STATUS "zone-temp: reads ${SENSOR_PATH}, unchecked: ${blind}.  ${on_board}")
    endif()
else()
    set(answers ${PROJECT_BINARY_DIR}/sensor-answers)
    file(REMOVE_RECURSE ${answers})
    file(MAKE_DIRECTORY ${answers})
    execute_process(COMMAND ${helper} / "${SENSOR_PATH}" "${ZONE_TEMP_SENSOR_BUILT}"
        "${ZONE_TEMP_SENSOR_PICKED}" ${answers} RESULT_VARIABLE status)
    file(GLOB answer_files RELATIVE ${answers} ${answers}/*)
    set(answer_error "configure's sensor helper failed: ${status}")
    foreach(answer ${answer_files})
        file(READ ${answers}/${answer} answer_${answer})
        if(answer MATCHES "^warning")
            message(WARNING "${answer_${answer}}")
        endif()
    endforeach()
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${answer_error}")
    endif()
    message(STATUS "${answer_status}")
endif()
if(NOT SENSOR_PATH STREQUAL "")
    set(SENSOR_PATH "${answer_name}" CACHE STRING "" FORCE)
endif()
set(ZONE_TEMP_SENSOR_BUILT "${SENSOR_PATH}" CACHE INTERNAL "")
set(ZONE_TEMP_SENSOR_PICKED "${answer_picked}" CACHE INTERNAL "")
set(ZONE_TEMP_SENSOR "${answer_name}")
set(ZONE_TEMP_SENSOR_CPU ${answer_cpu})
set(ZONE_TEMP_SENSOR_TODAY "${answer_today}")
set(ZONE_TEMP_SENSOR_HINT "${answer_hint}")
set(ZONE_TEMP_SENSOR_KIND ${answer_kind})

# What each kind of name reads, and what it reads after a reboot, for the
# manual page, the package and zone-temp.build-info; no machine text.
set(zone "one thermal zone from the kernel's thermal class in sysfs")
set(chip "one hwmon sensor from the kernel's hardware monitoring class in sysfs")
set(fails "whatever numbers the kernel gives it. Where there is none, or more than one, it fails, naming them")
set(label "its input's label still the one its name gives, or none where the name ends in =")
set(twin "A twin in its place after a boot is read")
set(words_default "${zone}" "thermal zone 7 by its number, whichever sensor the kernel gives that number at a boot")
set(words_file "one sensor file" "the file as it is named, which can go missing, but not pass to another sensor")
set(words_zone_type "${zone}" "the one thermal zone of its type, ${fails}. ${twin}")
set(words_acpi_zone "${zone}" "the thermal zone of the one ACPI device with its namespace path, the firmware's own name for it, ${fails}")
set(words_chip_name "${chip}" "the input of the one hwmon chip it names, ${label}, ${fails}. ${twin}")
set(words_device "${chip}" "the input of the one chip in its device's folder, ${label}, ${fails}")
set(words_unchecked "one sensor, named when it was built" "the sensor it was built for, as it finds it at each run")
list(GET words_${answer_kind} 0 ZONE_TEMP_SENSOR_WORDS)
list(GET words_${answer_kind} 1 ZONE_TEMP_SENSOR_AFTER_BOOT)
