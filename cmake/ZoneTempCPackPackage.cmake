# SPDX-License-Identifier: MIT
# Run by cpack once it has made the package.  A .deb is an ar archive whose
# member headers carry each member's file mode, which cpack takes from the
# files it wrote with the packager's umask; every member gets mode 100644,
# the one dpkg-deb writes, so the umask cannot change the package.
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
