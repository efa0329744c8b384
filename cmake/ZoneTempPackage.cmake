# SPDX-License-Identifier: MIT
#
# The Debian package, made by cpack -G DEB: the command, its manual page, a
# machine-readable copyright file that also covers the C library a static
# build carries, the changelog, and for a static build the lintian override
# that says the static binary is meant.

set(ZONE_TEMP_MAINTAINER "zone-temp maintainers <maintainers@zone-temp.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

set(debian_dir ${PROJECT_SOURCE_DIR}/cmake/debian)
if(ZONE_TEMP_LINK STREQUAL "musl-static-pie")
    file(READ ${debian_dir}/musl.copyright ZONE_TEMP_LIBC_COPYRIGHT)
elseif(ZONE_TEMP_LINK STREQUAL "glibc-static")
    file(READ ${debian_dir}/glibc.copyright ZONE_TEMP_LIBC_COPYRIGHT)
else()
    set(ZONE_TEMP_LIBC_COPYRIGHT "")
endif()
configure_file(${debian_dir}/copyright.in copyright @ONLY)

install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Only the package carries the override: it means nothing outside Debian.
if(ZONE_TEMP_STATIC)
    install(FILES ${debian_dir}/${ZONE_TEMP_LINK_LIBC}.lintian-overrides DESTINATION share/lintian/overrides
        RENAME zone-temp COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME zone-temp)
set(CPACK_PACKAGE_VENDOR "zone-temp")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print a thermal zone's temperature for a panel or status bar")
set(CPACK_PACKAGE_CONTACT "${ZONE_TEMP_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZONE_TEMP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "zone-temp reads the temperature of one thermal zone from the kernel's
thermal class in sysfs and prints it as one line, a thermometer icon
(U+F2C9, from the Font Awesome icon set) and the whole degrees Celsius,
for a panel or status bar module that runs a command and shows its output.
With no reading it prints nothing, reports why on standard error and exits
with status 1.")
# A static build needs no shared library; a dynamic one depends on those
# dpkg-shlibdeps finds.
if(ZONE_TEMP_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
