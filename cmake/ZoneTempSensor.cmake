# SPDX-License-Identifier: MIT
#
# Helps choose the sensor.  Configure says which sensor file the build
# reads, and what this machine says that sensor is.  The package may well be
# built on a machine without the sensor, so a missing SENSOR_PATH is a
# warning, not an error: it lists what this machine has, the likely CPU
# sensors first, and how to build for one.  A cross build cannot see the
# board's sensors at all, and says how to list them there.  None of this
# reaches the binary, which reads SENSOR_PATH alone.
#
# The likely CPU sensors, from the kernel's documentation of their drivers:
# the x86_pkg_temp zone (driver-api/thermal/x86_pkg_temperature_thermal),
# coretemp's "Package id N" (hwmon/coretemp), k10temp's Tctl and Tdie
# (hwmon/k10temp), and the zones that ARM boards' device trees name
# cpu-thermal or cpu_thermal, with the hwmon chip "cpu_thermal" that
# mirrors such a zone.

set(zone_temp_cpu_zone_types "^(x86_pkg_temp|cpu[-_]?[0-9]*[-_]thermal)$")
set(zone_temp_cpu_chips "^(coretemp:Package id [0-9]+|k10temp:(Tctl|Tdie)|cpu_thermal:.*)$")

function(zone_temp_read_line variable file)
    set(text "")
    if(EXISTS ${file})
        file(STRINGS ${file} text LIMIT_COUNT 1)
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# What the machine says a sensor file measures: "type acpitz", "chip k10temp,
# label Tctl".  Sets `cpu` to whether it is a likely CPU sensor.
function(zone_temp_describe_sensor description cpu path)
    set(likely FALSE)
    if(path MATCHES "^(.*)/temp$")
        zone_temp_read_line(type ${CMAKE_MATCH_1}/type)
        set(text "type ${type}")
        if(type MATCHES "${zone_temp_cpu_zone_types}")
            set(likely TRUE)
        endif()
    else()
        get_filename_component(chip ${path} DIRECTORY)
        string(REGEX REPLACE "_input$" "_label" label_file ${path})
        zone_temp_read_line(name ${chip}/name)
        zone_temp_read_line(label ${label_file})
        set(text "chip ${name}")
        if(NOT label STREQUAL "")
            string(APPEND text ", label ${label}")
        endif()
        if("${name}:${label}" MATCHES "${zone_temp_cpu_chips}")
            set(likely TRUE)
        endif()
    endif()
    if(likely)
        string(APPEND text ", likely the CPU")
    endif()
    set(${description} "${text}" PARENT_SCOPE)
    set(${cpu} ${likely} PARENT_SCOPE)
endfunction()

# Sets `variable` to a line for each of the machine's sensors, the likely CPU
# sensors first, and `suggestion` to the first of those, or empty.
function(zone_temp_list_sensors variable suggestion)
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
    set(first_cpu "")
    foreach(path ${paths})
        zone_temp_describe_sensor(description cpu ${path})
        if(cpu)
            string(APPEND cpu_lines "\n  ${path}  (${description})")
            if(first_cpu STREQUAL "")
                set(first_cpu ${path})
            endif()
        else()
            string(APPEND other_lines "\n  ${path}  (${description})")
        endif()
    endforeach()
    set(${variable} "${cpu_lines}${other_lines}" PARENT_SCOPE)
    set(${suggestion} "${first_cpu}" PARENT_SCOPE)
endfunction()

if(CMAKE_CROSSCOMPILING)
    message(WARNING "zone-temp is cross-compiled for ${CMAKE_SYSTEM_PROCESSOR}, so configure "
        "cannot see the sensors of the machine it will run on, and builds for SENSOR_PATH="
        "${SENSOR_PATH} unchecked.  On that machine, list its sensors with\n"
        "  grep . /sys/class/thermal/thermal_zone*/type /sys/class/hwmon/hwmon*/name\n"
        "(each zone's temp file lies beside its type, each hwmon chip's tempN_input files "
        "beside its name), and build for the CPU's by naming it in SENSOR_PATH, for instance\n"
        "  -DSENSOR_PATH=/sys/class/thermal/thermal_zone0/temp")
elseif(EXISTS "${SENSOR_PATH}")
    zone_temp_describe_sensor(description cpu "${SENSOR_PATH}")
    message(STATUS "zone-temp: reads ${SENSOR_PATH} (${description})")
else()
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
    message(WARNING "The sensor file ${SENSOR_PATH} does not exist on this machine: "
        "zone-temp builds for it all the same, and reports it missing when run here.  "
        ${advice})
endif()
