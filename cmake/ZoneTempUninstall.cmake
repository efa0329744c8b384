# SPDX-License-Identifier: MIT
#
# `cmake --build build --target uninstall`, which CMake lacks: it removes
# the files `cmake --install` listed in install_manifest.txt (cpack's
# installs list theirs in install_manifest_<component>.txt), under the
# DESTDIR and prefix that install recorded in install_root.cmake, and
# zone-temp's doc folder once empty.  A listed file outside the prefix is
# left alone; one this user may not remove is named; either fails it.
# Included, it adds the target; run with cmake -P, it removes.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    include(GNUInstallDirs)
    # First among the install rules, so that nothing is copied where the
    # install cannot be recorded: an earlier install by root leaves its
    # record root's.
    install(CODE "set(build_dir \"${PROJECT_BINARY_DIR}\")" COMPONENT install-record)
    install(CODE [[
        foreach(record install_manifest.txt install_root.cmake)
            execute_process(COMMAND test -w ${build_dir} -a \( ! -e ${build_dir}/${record} -o -w ${build_dir}/${record} \)
                RESULT_VARIABLE status)
            if(NOT status EQUAL 0)
                message(FATAL_ERROR "${build_dir}/${record} cannot be written by this user: "
                    "an install by another user (root, with sudo) left it, and this install "
                    "could not be recorded for uninstall.  Nothing has been copied.  Undo that "
                    "install first as that user (sudo cmake --build ${build_dir} --target "
                    "uninstall), or, to keep it, remove the record: sudo rm "
                    "${build_dir}/install_manifest.txt ${build_dir}/install_root.cmake")
            endif()
        endforeach()
        file(WRITE "${build_dir}/install_root.cmake"
            "set(destdir \"$ENV{DESTDIR}\")\nset(prefix \"${CMAKE_INSTALL_PREFIX}\")\n")
    ]] COMPONENT install-record)
    add_custom_target(uninstall
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DDOC_DIR=${CMAKE_INSTALL_DOCDIR}
            -P ${CMAKE_CURRENT_LIST_FILE}
        COMMENT "Removing what cmake --install put in place" VERBATIM)
    return()
endif()

if(NOT EXISTS ${BUILD_DIR}/install_manifest.txt OR NOT EXISTS ${BUILD_DIR}/install_root.cmake)
    message(FATAL_ERROR "Nothing to uninstall: ${BUILD_DIR} has no record of a cmake --install")
endif()
include(${BUILD_DIR}/install_root.cmake)
file(STRINGS ${BUILD_DIR}/install_manifest.txt files)
set(doc ${prefix}/${DOC_DIR})
set(outside "")
set(kept "")
# The doc folder last, once the files in it are gone.
foreach(file ${files} ${doc})
    set(path ${destdir}${file})
    string(FIND "${file}" "${prefix}/" at)
    if(NOT at EQUAL 0)
        list(APPEND outside ${file})
        continue()
    elseif(file STREQUAL doc)
        file(GLOB left ${path}/*)
        if(left OR NOT IS_DIRECTORY ${path})
            continue()
        endif()
    elseif(NOT EXISTS ${path} AND NOT IS_SYMLINK ${path})
        message(STATUS "Already gone: ${path}")
        continue()
    endif()
    if(file STREQUAL doc)
        file(REMOVE_RECURSE ${path})
    else()
        file(REMOVE ${path})
    endif()
    if(EXISTS ${path} OR IS_SYMLINK ${path})
        list(APPEND kept ${path})
    else()
        message(STATUS "Removed ${path}")
    endif()
endforeach()
set(problems "")
if(kept)
    list(JOIN kept "\n  " kept)
    string(APPEND problems "Could not remove, since this user may not:\n  ${kept}\n"
        "Removing them may need root, as installing them did: "
        "sudo cmake --build ${BUILD_DIR} --target uninstall\n")
endif()
if(outside)
    list(JOIN outside "\n  " outside)
    string(APPEND problems "Left alone, since they lie outside ${prefix}, where the install "
        "went:\n  ${outside}\n")
endif()
if(problems)
    message(FATAL_ERROR "${problems}")
endif()
