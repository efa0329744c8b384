# SPDX-License-Identifier: MIT
#
# `cmake --build build --target uninstall`, which CMake lacks: removes what
# `cmake --install` listed in install_manifest.txt, under the DESTDIR it
# recorded, and zone-temp's doc folder once empty; then the record, so that
# a second uninstall finds nothing to remove.  Included, it adds the target;
# run with cmake -P, it removes.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    include(GNUInstallDirs)
    # First among the install rules, so that nothing is copied where the
    # install cannot be recorded: an earlier install by root leaves its
    # record root's.
    install(CODE "set(build_dir \"${PROJECT_BINARY_DIR}\")" COMPONENT install-record)
    install(CODE [[
        execute_process(COMMAND sh -c "test -w \"$0\" && for f in \"$0\"/install_*; do test ! -e \"$f\" || test -w \"$f\" || exit 1; done" ${build_dir} RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${build_dir}/install_manifest.txt cannot be written by this user: "
                "an install by another user (root, with sudo) left it, and this install could not "
                "be recorded for uninstall.  Nothing has been copied.  Undo that install first as "
                "that user (sudo cmake --build ${build_dir} --target uninstall), or, to keep it, "
                "remove the record: sudo rm ${build_dir}/install_manifest.txt ${build_dir}/install_destdir.txt")
        endif()
        file(WRITE "${build_dir}/install_destdir.txt" "$ENV{DESTDIR}")
    ]] COMPONENT install-record)
    add_custom_target(uninstall
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DDOC_DIR=${CMAKE_INSTALL_DOCDIR}
            -P ${CMAKE_CURRENT_LIST_FILE}
        COMMENT "Removing what cmake --install put in place" VERBATIM)
    return()
endif()

if(NOT EXISTS ${BUILD_DIR}/install_manifest.txt)
    message(FATAL_ERROR "Nothing to uninstall: ${BUILD_DIR} has no record of a cmake --install")
endif()
file(READ ${BUILD_DIR}/install_destdir.txt destdir)
file(STRINGS ${BUILD_DIR}/install_manifest.txt files)
list(TRANSFORM files PREPEND "${destdir}")
set(doc ${files})
list(FILTER doc INCLUDE REGEX "/${DOC_DIR}/[^/]+$")
list(TRANSFORM doc REPLACE "/[^/]+$" "")
list(REMOVE_DUPLICATES doc)
file(REMOVE ${files})
set(kept "")
foreach(path ${files} ${doc})
    file(GLOB left ${path}/*)
    if(IS_DIRECTORY ${path} AND NOT left)
        file(REMOVE_RECURSE ${path})
    endif()
    if((EXISTS ${path} OR IS_SYMLINK ${path}) AND NOT left)
        list(APPEND kept ${path})
    endif()
endforeach()
if(kept)
    list(JOIN kept "\n  " kept)
    message(FATAL_ERROR "Could not remove, since this user may not:\n  ${kept}\nRemoving them "
        "may need root, as installing them did: sudo cmake --build ${BUILD_DIR} --target uninstall")
endif()
file(REMOVE ${BUILD_DIR}/install_manifest.txt ${BUILD_DIR}/install_destdir.txt)
message(STATUS "Removed: ${files}")
