# SPDX-License-Identifier: MIT
#
# Decides which sensor the command reads, fixed in the binary.  SENSOR_PATH
# names it: empty for thermal zone 7 by its number, `cpu` to pick this
# machine's CPU sensor, a lasting name or a path (doc/sensors.md).
#
# A native configure builds configure's helper (src/sensor-helper.cpp) from
# the lookup a run makes, once, and runs it on this machine's /sys: it
# proves every name it builds with that lookup, and answers in files, which
# are read here as data.  The name it built stays in SENSOR_PATH, whole, with
# its input's label: configuring the tree again checks exactly that name.  A
# cross build cannot see the board: it refuses `cpu`, and the compiler
# refuses a numbered path, by the rule the helper judges with.
#
# Results: SENSOR_PATH (the name built, empty for the default),
# ZONE_TEMP_SENSOR (what the command reads), ZONE_TEMP_SENSOR_PICKED,
# _CPU (yes or no), _TODAY (the file it stands for here, or empty), _KIND
# (thermal_zone, hwmon_sensor, sensor_file or sensor), _AFTER_BOOT (what a
# run reads after a reboot, in words), and zone_temp_sensor_header().

set(SENSOR_PATH "" CACHE STRING
    "Sensor the command reads: empty for thermal zone 7, a lasting name (doc/sensors.md), a path, or cpu to pick this machine's CPU sensor")
if(SENSOR_PATH MATCHES ";")
    message(FATAL_ERROR "SENSOR_PATH=${SENSOR_PATH}: a `;` splits CMake's lists, so a path with "
        "one cannot be built in; name the sensor without it, as doc/sensors.md shows")
endif()

# TEXT as a C string literal: every byte that is not plain printable ASCII,
# and every quote, backslash and question mark, as an octal escape.
function(zone_temp_c_string variable text)
    string(HEX "${text}" hex)
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(literal "")
    foreach(byte IN LISTS bytes)
        math(EXPR value "0x${byte}")
        if(value GREATER 31 AND value LESS 127 AND NOT value MATCHES "^(34|63|92)$")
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

# Writes FILE, the header that names the sensor a build reads and the folder
# that stands for / (the tests' fixture machines), as escaped data written
# with no expansion of any kind.
function(zone_temp_sensor_header file name root)
    zone_temp_c_string(name "${name}")
    zone_temp_c_string(root "${root}")
    file(WRITE "${file}" "// Written by configure: the sensor this build reads.\n#pragma once\n"
        "#include \"lookup.h\"\nconstexpr sensor_name sensor = {${name}, ${root}};\n")
endfunction()

set(zone_temp_helper_source ${PROJECT_SOURCE_DIR}/src/sensor-helper.cpp)
set(ZONE_TEMP_SENSOR_PICKED "${ZONE_TEMP_SENSOR_PICKED}" CACHE INTERNAL "cpu, where picked")
set(ZONE_TEMP_SENSOR_BUILT "${ZONE_TEMP_SENSOR_BUILT}" CACHE INTERNAL "The name built last")
set(ZONE_TEMP_SENSOR_CPU no)
set(ZONE_TEMP_SENSOR_TODAY "")
set(ZONE_TEMP_SENSOR_KIND sensor)
set(ZONE_TEMP_SENSOR_AFTER_BOOT "the sensor it was built for, as it finds it at each run")
# The tests' nested configures are handed the outer tree's helper, and only
# run it.
set(ZONE_TEMP_SENSOR_HELPER "" CACHE FILEPATH "configure's sensor helper, prebuilt")
mark_as_advanced(ZONE_TEMP_SENSOR_HELPER)
set(blind "")
set(helper "${ZONE_TEMP_SENSOR_HELPER}")
if(CMAKE_CROSSCOMPILING)
    string(CONCAT blind "zone-temp is cross-compiled for ${CMAKE_SYSTEM_PROCESSOR}, so configure "
        "cannot see the sensors of the machine it will run on")
elseif(helper STREQUAL "")
    set(helper ${PROJECT_BINARY_DIR}/zone-temp-sensors)
    # What configure decides depends on the helper: a change to it
    # configures again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zone_temp_helper_source}
        ${PROJECT_SOURCE_DIR}/src/lookup.h ${PROJECT_SOURCE_DIR}/src/reading.h)
    set(stale NOT EXISTS ${helper})
    foreach(source sensor-helper.cpp lookup.h reading.h)
        list(APPEND stale OR ${PROJECT_SOURCE_DIR}/src/${source} IS_NEWER_THAN ${helper})
    endforeach()
    if(${stale})
        # Built with the project's compiler and flags; one with no C++
        # standard library, which the command does without, leaves
        # configure as blind as a cross build.
        try_compile(helper_built ${PROJECT_BINARY_DIR}/sensor-helper
            SOURCES ${zone_temp_helper_source} CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON
            OUTPUT_VARIABLE log COPY_FILE ${helper})
        set(built ${helper_built})
        unset(helper_built CACHE)
        if(NOT built)
            string(REGEX MATCH "[^\n]*(error|cannot find)[^\n]*" error "${log}")
            string(CONCAT blind "configure's sensor helper does not build with "
                "${CMAKE_CXX_COMPILER} (${error}), so configure cannot see this machine's sensors")
        endif()
    endif()
endif()

if(blind)
    string(CONCAT on_board "On that machine, list its sensors with\n  grep . "
        "/sys/class/thermal/thermal_zone*/type /sys/class/hwmon/hwmon*/name\nand name the CPU's "
        "in SENSOR_PATH by what lasts (doc/sensors.md).")
    if(SENSOR_PATH STREQUAL "cpu")
        message(FATAL_ERROR "SENSOR_PATH=cpu picks the sensor of the machine that configures, "
            "and ${blind}.  ${on_board}")
    elseif(NOT SENSOR_PATH STREQUAL "")
        message(STATUS "zone-temp: reads ${SENSOR_PATH}, unchecked: ${blind}.  ${on_board}")
    endif()
    set(ZONE_TEMP_SENSOR_PICKED "" CACHE INTERNAL "")
else()
    set(answers ${PROJECT_BINARY_DIR}/sensor-answers)
    file(REMOVE_RECURSE ${answers})
    file(MAKE_DIRECTORY ${answers})
    execute_process(COMMAND ${helper} / "${SENSOR_PATH}" "${ZONE_TEMP_SENSOR_BUILT}"
        "${ZONE_TEMP_SENSOR_PICKED}" ${answers} RESULT_VARIABLE status)
    file(GLOB answer_files RELATIVE ${answers} ${answers}/*)
    foreach(answer ${answer_files})
        file(READ ${answers}/${answer} answer_${answer})
    endforeach()
    list(FILTER answer_files INCLUDE REGEX "^warning")
    foreach(warning ${answer_files})
        message(WARNING "${answer_${warning}}")
    endforeach()
    if(NOT status EQUAL 0)
        if(NOT DEFINED answer_error)
            set(answer_error "configure's sensor helper failed: ${status}")
        endif()
        message(FATAL_ERROR "${answer_error}")
    endif()
    message(STATUS "${answer_status}")
    if(NOT SENSOR_PATH STREQUAL "")
        set(SENSOR_PATH "${answer_name}" CACHE STRING "" FORCE)
    endif()
    set(ZONE_TEMP_SENSOR_BUILT "${SENSOR_PATH}" CACHE INTERNAL "")
    set(ZONE_TEMP_SENSOR_PICKED "")
    if(answer_picked STREQUAL "yes")
        set(ZONE_TEMP_SENSOR_PICKED cpu)
    endif()
    set(ZONE_TEMP_SENSOR_PICKED "${ZONE_TEMP_SENSOR_PICKED}" CACHE INTERNAL "")
    set(ZONE_TEMP_SENSOR_CPU ${answer_cpu})
    set(ZONE_TEMP_SENSOR_TODAY "${answer_today}")
    set(ZONE_TEMP_SENSOR_KIND ${answer_kind})
    set(ZONE_TEMP_SENSOR_AFTER_BOOT "${answer_after}")
endif()

set(ZONE_TEMP_SENSOR "${SENSOR_PATH}")
if(ZONE_TEMP_SENSOR STREQUAL "")
    set(ZONE_TEMP_SENSOR /sys/class/thermal/thermal_zone7/temp)
    set(ZONE_TEMP_SENSOR_KIND thermal_zone)
    set(ZONE_TEMP_SENSOR_AFTER_BOOT "thermal zone 7 by its number, whichever sensor the kernel "
        "gives that number at a boot")
endif()
