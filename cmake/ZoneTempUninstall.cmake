# SPDX-License-Identifier: MIT
#
# `cmake --build build --target uninstall` removes what `cmake --install
# build` put in place, and nothing else.
#
# - What was installed: install_manifest.txt, which `cmake --install` writes
#   into the build tree, each file's path under the prefix without DESTDIR.
#   cpack installs named components and writes install_manifest_<component>.txt
#   instead, so making the package never puts its own files in this list.
# - Where: install_root.cmake, the DESTDIR and prefix of that install,
#   written by the install itself.  A listed file outside the prefix is left
#   alone and the uninstall fails saying so.
# - Of the folders, only zone-temp's own doc folder goes, once empty.
#
# Included by the project, it adds the target; run with cmake -P, it removes.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    install(CODE "set(record \"${PROJECT_BINARY_DIR}/install_root.cmake\")"
        COMPONENT install-record)
    install(CODE [[
        file(WRITE "${record}"
            "set(destdir \"$ENV{DESTDIR}\")\nset(prefix \"${CMAKE_INSTALL_PREFIX}\")\n")
    ]] COMPONENT install-record)
    add_custom_target(uninstall
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DDOC_DIR=${CMAKE_INSTALL_DOCDIR}
            -P ${CMAKE_CURRENT_LIST_FILE}
        COMMENT "Removing what cmake --install put in place"
        VERBATIM)
    return()
endif()

set(manifest ${BUILD_DIR}/install_manifest.txt)
set(record ${BUILD_DIR}/install_root.cmake)
if(NOT EXISTS ${manifest} OR NOT EXISTS ${record})
    message(FATAL_ERROR "Nothing to uninstall: ${BUILD_DIR} has no record of a cmake --install")
endif()
include(${record})
file(STRINGS ${manifest} files)
set(outside "")
foreach(file ${files})
    string(FIND "${file}" "${prefix}/" at)
    if(NOT at EQUAL 0)
        list(APPEND outside ${file})
    elseif(EXISTS ${destdir}${file} OR IS_SYMLINK ${destdir}${file})
        file(REMOVE ${destdir}${file})
        message(STATUS "Removed ${destdir}${file}")
    else()
        message(STATUS "Already gone: ${destdir}${file}")
    endif()
endforeach()
set(doc ${destdir}${prefix}/${DOC_DIR})
if(IS_DIRECTORY ${doc})
    file(GLOB left ${doc}/*)
    if(NOT left)
        file(REMOVE_RECURSE ${doc})
        message(STATUS "Removed ${doc}")
    endif()
endif()
if(outside)
    list(JOIN outside "\n  " outside)
    message(FATAL_ERROR "Left alone, since they lie outside ${prefix}, where the install went:\n"
        "  ${outside}")
endif()
