# SPDX-License-Identifier: MIT
#
# What `cmake --install` puts in place, and so what every package holds:
# bin/zone-temp, share/man/man1/zone-temp.1.gz, and the doc files that
# ZONE_TEMP_DOC_FILES names: debian (share/doc/zone-temp/copyright, Debian's
# machine-readable form, which covers the C library a static build carries,
# and changelog.gz; the default), licenses (share/licenses/zone-temp/LICENSE,
# for Arch and the RPM distributions) or none (for tools that install their
# own).  Folders are 0755 whatever the umask, as cpack's (ZoneTempCPackModes).

set(ZONE_TEMP_DOC_FILES debian CACHE STRING
    "Upstream doc files to install: debian (copyright, changelog.gz), licenses (LICENSE) or none")
set_property(CACHE ZONE_TEMP_DOC_FILES PROPERTY STRINGS debian licenses none)
if(NOT ZONE_TEMP_DOC_FILES MATCHES "^(debian|licenses|none)$")
    message(FATAL_ERROR "ZONE_TEMP_DOC_FILES is '${ZONE_TEMP_DOC_FILES}': use debian (Debian's "
        "copyright and changelog.gz), licenses (LICENSE under share/licenses) or none")
endif()

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(GZIP gzip REQUIRED)
function(zone_temp_gzip output input)
    add_custom_command(OUTPUT ${output}
        COMMAND ${GZIP} -9 -n -c ${input} > ${output}
        DEPENDS ${input}
        COMMENT "Compressing ${output}")
endfunction()
zone_temp_gzip(zone-temp.1.gz ${PROJECT_BINARY_DIR}/zone-temp.1)
zone_temp_gzip(changelog.gz ${PROJECT_SOURCE_DIR}/doc/changelog)
add_custom_target(compressed-docs ALL DEPENDS zone-temp.1.gz changelog.gz)

install(TARGETS zone-temp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zone-temp)
install(FILES ${PROJECT_BINARY_DIR}/zone-temp.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT zone-temp)

# Debian's copyright file names the C library that a static build carries.
set(debian_dir ${PROJECT_SOURCE_DIR}/cmake/debian)
set(ZONE_TEMP_LIBC_COPYRIGHT "")
if(ZONE_TEMP_LINK MATCHES "-static")
    file(READ ${debian_dir}/${ZONE_TEMP_LINK_LIBC}.copyright ZONE_TEMP_LIBC_COPYRIGHT)
endif()
configure_file(${debian_dir}/copyright.in copyright @ONLY)

if(ZONE_TEMP_DOC_FILES STREQUAL "debian")
    install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT zone-temp)
elseif(ZONE_TEMP_DOC_FILES STREQUAL "licenses")
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME} COMPONENT zone-temp)
endif()
