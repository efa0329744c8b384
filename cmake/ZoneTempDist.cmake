# SPDX-License-Identifier: MIT
#
# `cmake --build build --target dist` makes the source archive of a release,
# build/zone-temp-<version>.tar.gz, with the top folder zone-temp-<version>/,
# for distributions to follow and for the Arch and RPM packaging to build.
#
# - What goes in: the commit checked out (HEAD), by git archive, never the
#   work tree, so uncommitted changes are not in it.
# - Made the same from the same commit: git archive dates every file by the
#   commit, and gzip -n leaves out the archive's own name and time.
#
# Included by the project, it adds the target; run with cmake -P, it makes
# the archive.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    add_custom_target(dist
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DNAME=${PROJECT_NAME}-${PROJECT_VERSION}
            -DARCHIVE=${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz
            -P ${CMAKE_CURRENT_LIST_FILE}
        COMMENT "Making the source archive of the commit checked out"
        VERBATIM)
    return()
endif()

find_program(GIT git)
find_program(GZIP gzip REQUIRED)
if(NOT GIT OR NOT EXISTS ${SOURCE_DIR}/.git)
    message(FATAL_ERROR "The source archive is made from a git checkout, with git: "
        "${SOURCE_DIR} is not one, or git is not installed")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} archive --format=tar --prefix=${NAME}/ HEAD
    COMMAND ${GZIP} -9 -n
    OUTPUT_FILE ${ARCHIVE}.part
    COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${ARCHIVE}.part ${ARCHIVE})
file(SHA256 ${ARCHIVE} sum)
message(STATUS "${ARCHIVE}: sha256 ${sum}")
