# SPDX-License-Identifier: MIT
# Read by cpack as it packages zone-temp.  Without SOURCE_DATE_EPOCH every
# file in the package would carry the time of packaging; the date of the
# changelog's latest entry makes two builds of one source the same package.
# Both it and the package's architecture came from dpkg-dev's tools when
# configure ran; without them there is no .deb to make.
if(CPACK_GENERATOR STREQUAL "DEB" AND ("${CPACK_ZONE_TEMP_CHANGELOG_EPOCH}" STREQUAL ""
        OR "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" STREQUAL ""))
    message(FATAL_ERROR "A Debian package needs dpkg-dev (dpkg-architecture and "
        "dpkg-parsechangelog), which configure did not find: install it (Debian and Ubuntu: "
        "sudo apt-get install dpkg-dev), then configure again and run cpack.")
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ZONE_TEMP_CHANGELOG_EPOCH}")
endif()
