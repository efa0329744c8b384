# SPDX-License-Identifier: MIT
# Run by cpack twice, so that the packager's umask cannot change the
# package: once the files are staged (CPACK_PACKAGE_FILES not yet set), and
# once the package is made.
# - Staged: cpack makes some staging folders itself, with the packager's
#   umask; each folder gets the mode that `cmake --install` gives its own
#   (CPACK_ZONE_TEMP_DIRECTORY_PERMISSIONS, from ZoneTempInstall).
# - Made: a .deb is an ar archive whose member headers carry each member's
#   mode, taken from the files cpack wrote; each gets 100644, as dpkg-deb
#   writes them.
if(NOT DEFINED CPACK_PACKAGE_FILES)
    file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
    foreach(folder "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${folders})
        if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
            file(CHMOD "${folder}" PERMISSIONS ${CPACK_ZONE_TEMP_DIRECTORY_PERMISSIONS})
        endif()
    endforeach()
    return()
endif()

find_program(dd dd REQUIRED)
foreach(package ${CPACK_PACKAGE_FILES})
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE ${package} end)
    set(offset 8) # past "!<arch>\n"
    while(offset LESS end)
        # A member header: name (16 bytes), mtime (12), uid (6), gid (6),
        # mode (8), size (10), "`\n" (2).
        file(READ ${package} header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        math(EXPR mode_at "${offset} + 40")
        execute_process(COMMAND sh -c "printf '100644  ' | '${dd}' of='${package}' bs=1 seek=${mode_at} conv=notrunc status=none"
            COMMAND_ERROR_IS_FATAL ANY)
        # Members start on even offsets.
        math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
