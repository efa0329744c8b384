# SPDX-License-Identifier: MIT
#
# The Debian package, made by cpack -G DEB from the components "zone-temp"
# and "debian" (so that cpack never writes the install_manifest.txt that
# `uninstall` reads), for the target's architecture, with Built-Using for a
# static build and the date of doc/changelog's latest entry.  Without
# dpkg-dev, cpack stops a .deb, saying what to install.  zone-temp.build-info
# tells other packaging tools what this build is, as KEY='value' lines.

set(ZONE_TEMP_MAINTAINER "zone-temp maintainers <maintainers@zone-temp.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

# Only the package carries the override: it means nothing outside Debian.
set(lintian_override "")
if(ZONE_TEMP_LINK MATCHES "-static")
    set(override_file ${debian_dir}/${ZONE_TEMP_LINK_LIBC}.lintian-overrides)
    install(FILES ${override_file}
        DESTINATION share/lintian/overrides RENAME zone-temp COMPONENT debian EXCLUDE_FROM_ALL)
    file(STRINGS ${override_file} lintian_override REGEX "^zone-temp: ")
endif()

# Debian's name for the target, given the multiarch triplet the compiler
# links for, so a cross build is packaged for the board.  A toolchain file
# may name it, for a static build whose code runs on more than its triplet's
# architecture (the Raspberry Pi's: armel code, packaged as armhf).
find_program(ZONE_TEMP_DPKG_ARCHITECTURE dpkg-architecture)
find_program(ZONE_TEMP_DPKG_PARSECHANGELOG dpkg-parsechangelog)
mark_as_advanced(ZONE_TEMP_DPKG_ARCHITECTURE ZONE_TEMP_DPKG_PARSECHANGELOG)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "")
if(ZONE_TEMP_DEBIAN_ARCHITECTURE AND ZONE_TEMP_LINK MATCHES "-static")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZONE_TEMP_DEBIAN_ARCHITECTURE})
elseif(ZONE_TEMP_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(COMMAND ${ZONE_TEMP_DPKG_ARCHITECTURE} -t${CMAKE_LIBRARY_ARCHITECTURE}
        -qDEB_HOST_ARCH OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

# A static build carries the C library's code: Built-Using names the source
# package it came from, as Debian Policy asks.
set(built_using "")
find_program(ZONE_TEMP_DPKG_QUERY dpkg-query)
mark_as_advanced(ZONE_TEMP_DPKG_QUERY)
if(ZONE_TEMP_LINK MATCHES "-static" AND ZONE_TEMP_LIBC_ARCHIVE AND ZONE_TEMP_DPKG_QUERY)
    file(REAL_PATH ${ZONE_TEMP_LIBC_ARCHIVE} archive)
    execute_process(COMMAND ${ZONE_TEMP_DPKG_QUERY} -S ${archive}
        OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(owner MATCHES "^([^:, ]+(:[a-z0-9]+)?): ")
        execute_process(COMMAND ${ZONE_TEMP_DPKG_QUERY} -W
            "-f=\${source:Package} (= \${source:Version})" ${CMAKE_MATCH_1}
            OUTPUT_VARIABLE built_using ERROR_QUIET)
    endif()
endif()
# Single-quoted for sh.
function(zone_temp_fact variable name value)
    string(REPLACE "'" "'\\''" value "${value}")
    set(${variable} "${${variable}}${name}='${value}'\n" PARENT_SCOPE)
endfunction()
set(facts "# What this build of zone-temp is, for packaging scripts (sh reads it).\n")
set(sensor_picked no)
if(NOT ZONE_TEMP_SENSOR_PICKED STREQUAL "")
    set(sensor_picked yes)
endif()
foreach(fact VERSION=${PROJECT_VERSION} SENSOR_PATH=${ZONE_TEMP_SENSOR}
        SENSOR_KIND=${ZONE_TEMP_SENSOR_KIND} SENSOR_HINT=${ZONE_TEMP_SENSOR_HINT}
        SENSOR_PICKED=${sensor_picked} SENSOR_CPU=${ZONE_TEMP_SENSOR_CPU}
        SENSOR_TODAY=${ZONE_TEMP_SENSOR_TODAY} SENSOR_AFTER_BOOT=${ZONE_TEMP_SENSOR_AFTER_BOOT}
        LINK=${ZONE_TEMP_LINK} LIBC=${ZONE_TEMP_LINK_LIBC}
        LIBC_ARCHIVE=${ZONE_TEMP_LIBC_ARCHIVE} BUILT_USING=${built_using}
        LINTIAN_OVERRIDES=${lintian_override}
        DEBIAN_ARCHITECTURE=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}
        DOC_FILES=${ZONE_TEMP_DOC_FILES})
    string(REGEX MATCH "^[A-Z_]+" name "${fact}")
    string(REGEX REPLACE "^[A-Z_]+=" "" value "${fact}")
    zone_temp_fact(facts ZONE_TEMP_${name} "${value}")
endforeach()

# CPack writes no Built-Using field of its own; it writes Source, the name of
# the source package, as given, so the field follows on the next line.
if(built_using)
    set(CPACK_DEBIAN_PACKAGE_SOURCE "zone-temp\nBuilt-Using: ${built_using}")
endif()

# The latest changelog entry's date, as Debian's tools read it, in seconds:
# neither time zone nor locale can change it.
set(ZONE_TEMP_CHANGELOG_EPOCH "")
if(ZONE_TEMP_DPKG_PARSECHANGELOG)
    execute_process(COMMAND ${ZONE_TEMP_DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/doc/changelog
        -STimestamp OUTPUT_VARIABLE ZONE_TEMP_CHANGELOG_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
endif()
# Read by cpack when it packages, with these as CPackConfig.cmake gives them.
set(CPACK_ZONE_TEMP_CHANGELOG_EPOCH "${ZONE_TEMP_CHANGELOG_EPOCH}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/ZoneTempCPackOptions.cmake)
# CPack writes every CPACK_ variable into CPackConfig.cmake as CMake code:
# this escapes each value there, so that a name or a label is data.
set(CPACK_VERBATIM_VARIABLES ON)

# Debian's synopsis starts in lower case.
string(SUBSTRING "${PROJECT_DESCRIPTION}" 0 1 first)
string(SUBSTRING "${PROJECT_DESCRIPTION}" 1 -1 rest)
string(TOLOWER "${first}" first)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${first}${rest}")
set(CPACK_PACKAGE_CONTACT "${ZONE_TEMP_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
# Nor do the modes of the folders and the ar members cpack makes follow the
# packager's umask.
set(CPACK_ZONE_TEMP_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ZoneTempCPackModes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ZoneTempCPackModes.cmake)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};zone-temp;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(sensor_note "")
if(sensor_picked AND ZONE_TEMP_SENSOR_CPU)
    set(sensor_note ", which configure picked as the CPU sensor of the machine it was built on: this package is for that machine")
elseif(sensor_picked)
    set(sensor_note ", which configure took as thermal zone 7 of the machine it was built on, where no sensor is known to be the CPU's: this package is for that machine")
endif()
# The sensor's name, machine text, is no part of the words: it stands alone
# on the description's last line, which nothing wraps or joins.
zone_temp_wrap(sensor_text "This build reads the sensor below${sensor_note}, and links ${ZONE_TEMP_LINK}. After a reboot it reads ${ZONE_TEMP_SENSOR_AFTER_BOOT}.")
zone_temp_fact(facts ZONE_TEMP_PACKAGE_NOTE "${sensor_text}")
file(WRITE ${PROJECT_BINARY_DIR}/zone-temp.build-info "${facts}")
# The description of a build that reads WORDS; the RPM spec and the
# debhelper fixture give the default build's for their tools, and a test
# compares them.
function(zone_temp_about variable words)
    set(${variable} "zone-temp reads the temperature of ${words} and prints it as one line, a thermometer icon (U+F2C9, from the Font Awesome icon set) and the whole degrees Celsius, for a panel or status bar module that runs a command and shows its output. With no reading it prints nothing, reports why on standard error and exits with status 1." PARENT_SCOPE)
endfunction()
zone_temp_about(about "${ZONE_TEMP_SENSOR_WORDS}")
zone_temp_wrap(about "${about}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${about}\n.\n${sensor_text}\n ${ZONE_TEMP_SENSOR}")
# A static build needs no shared library; a dynamic one depends on those
# dpkg-shlibdeps finds.
if(ZONE_TEMP_LINK MATCHES "-static")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
