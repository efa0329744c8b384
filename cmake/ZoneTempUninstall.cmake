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
# - "Removed" is said only of a file that is gone.  A file this user may not
#   remove (an install by root, and no sudo now) fails the uninstall,
#   naming the file.
#
# Included by the project, it adds the target; run with cmake -P, it removes.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    include(GNUInstallDirs)
    # Before anything is copied: an install can only be undone if it can be
    # recorded, and an earlier install by root (sudo) leaves the record
    # root's.  This comes first among the project's install rules.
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
set(kept "")
foreach(file ${files})
    string(FIND "${file}" "${prefix}/" at)
    if(NOT at EQUAL 0)
        list(APPEND outside ${file})
    elseif(EXISTS ${destdir}${file} OR IS_SYMLINK ${destdir}${file})
        file(REMOVE ${destdir}${file})
        if(EXISTS ${destdir}${file} OR IS_SYMLINK ${destdir}${file})
            list(APPEND kept ${destdir}${file})
        else()
            message(STATUS "Removed ${destdir}${file}")
        endif()
    else()
        message(STATUS "Already gone: ${destdir}${file}")
    endif()
endforeach()
set(doc ${destdir}${prefix}/${DOC_DIR})
if(IS_DIRECTORY ${doc})
    file(GLOB left ${doc}/*)
    if(NOT left)
        file(REMOVE_RECURSE ${doc})
        if(IS_DIRECTORY ${doc})
            list(APPEND kept ${doc})
        else()
            message(STATUS "Removed ${doc}")
        endif()
    endif()
endif()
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
