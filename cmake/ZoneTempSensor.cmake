# SPDX-License-Identifier: MIT
#
# Helps choose the sensor.  The package may well be built on a machine
# without the sensor, so a missing SENSOR_PATH is a warning, not an error;
# it lists what this machine has and how to build for it.  None of this
# reaches the binary, which reads SENSOR_PATH alone.

function(zone_temp_read_line variable file)
    set(text "")
    if(EXISTS ${file})
        file(STRINGS ${file} text LIMIT_COUNT 1)
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Sets `variable` to a line for each sensor and `first` to the first one's path.
function(zone_temp_list_sensors variable first)
    set(lines "")
    set(paths "")
    file(GLOB zones LIST_DIRECTORIES true /sys/class/thermal/thermal_zone*)
    foreach(zone ${zones})
        if(EXISTS ${zone}/temp)
            zone_temp_read_line(type ${zone}/type)
            string(APPEND lines "\n  ${zone}/temp  (type ${type})")
            list(APPEND paths ${zone}/temp)
        endif()
    endforeach()
    file(GLOB inputs /sys/class/hwmon/hwmon*/temp*_input)
    foreach(input ${inputs})
        get_filename_component(chip ${input} DIRECTORY)
        string(REGEX REPLACE "_input$" "_label" label_file ${input})
        zone_temp_read_line(name ${chip}/name)
        zone_temp_read_line(label ${label_file})
        set(description "chip ${name}")
        if(NOT label STREQUAL "")
            string(APPEND description ", label ${label}")
        endif()
        string(APPEND lines "\n  ${input}  (${description})")
        list(APPEND paths ${input})
    endforeach()
    set(${variable} "${lines}" PARENT_SCOPE)
    set(path "")
    if(paths)
        list(GET paths 0 path)
    endif()
    set(${first} "${path}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${SENSOR_PATH}")
    zone_temp_list_sensors(sensors first_sensor)
    if(first_sensor STREQUAL "")
        set(advice "This machine has no thermal zone and no hwmon temperature input.")
    else()
        set(advice "This machine's sensors:${sensors}\n"
            "To build for one of them, name it in SENSOR_PATH, for instance:\n"
            "  cmake -B build -DSENSOR_PATH=${first_sensor}")
    endif()
    message(WARNING "The sensor file ${SENSOR_PATH} does not exist on this machine: "
        "zone-temp builds for it all the same, and reports it missing when run here.  "
        ${advice})
endif()
