# SPDX-License-Identifier: MIT
#
# What an ELF binary is, read from its headers: the one place that does so,
# for configure's link probes and for the test that checks the built command.
#
# - The reader: readelf, GNU's or LLVM's (a clang toolchain may have only
#   llvm-readelf); both print the headers in the same form.  Configure finds
#   it once, as ZONE_TEMP_READELF, and hands it to the test.
# - What is read: the class (ELF32, ELF64), the machine, the file type, the
#   program interpreter and the shared libraries it needs.
# - How it is linked, from those: static-pie (a DYN file with no
#   interpreter: position independent, loaded by no one), static (no
#   interpreter) or dynamic (loaded by an interpreter).
#
# Included, it defines zone_temp_read_elf().  Run as a script, it checks one
# binary and prints what it found:
#   cmake -DREADELF=... -DBINARY=... -DLINK=musl-static-pie
#         -DMACHINE="AArch64" -DCLASS=ELF64 -P ZoneTempElf.cmake
# LINK is one of musl-static-pie, glibc-dynamic, musl-dynamic.

# Sets PREFIX_class, _machine, _type, _interpreter, _needed (a list) and
# _link; PREFIX_error when the file cannot be read as ELF.
function(zone_temp_read_elf prefix readelf binary)
    execute_process(COMMAND ${readelf} -h -l -d -W ${binary}
        OUTPUT_VARIABLE headers ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT headers MATCHES "Class:[ \t]+(ELF[0-9]+)")
        string(STRIP "${error}" error)
        set(${prefix}_error "${readelf} cannot read ${binary}: ${error}" PARENT_SCOPE)
        return()
    endif()
    set(${prefix}_error "" PARENT_SCOPE)
    set(${prefix}_class ${CMAKE_MATCH_1} PARENT_SCOPE)
    string(REGEX MATCH "Machine:[ \t]+([^\n]*[^ \t\n])" ignored "${headers}")
    set(${prefix}_machine "${CMAKE_MATCH_1}" PARENT_SCOPE)
    string(REGEX MATCH "Type:[ \t]+([A-Z]+)" ignored "${headers}")
    set(type ${CMAKE_MATCH_1})
    set(${prefix}_type ${type} PARENT_SCOPE)
    set(interpreter "")
    if(headers MATCHES "Requesting program interpreter: ([^]\n]*)]")
        set(interpreter "${CMAKE_MATCH_1}")
    endif()
    set(${prefix}_interpreter "${interpreter}" PARENT_SCOPE)
    string(REGEX MATCHALL "\\(NEEDED\\)[^[\n]*\\[[^]\n]*\\]" lines "${headers}")
    set(needed "")
    foreach(line ${lines})
        string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${line}")
        list(APPEND needed ${library})
    endforeach()
    set(${prefix}_needed "${needed}" PARENT_SCOPE)
    if(NOT interpreter STREQUAL "")
        set(link dynamic)
    elseif(type STREQUAL "DYN")
        set(link static-pie)
    else()
        set(link static)
    endif()
    set(${prefix}_link ${link} PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
    return()
endif()

zone_temp_read_elf(elf "${READELF}" "${BINARY}")
if(elf_error)
    message(FATAL_ERROR "${elf_error}")
endif()
set(seen "${elf_class} ${elf_machine}, ELF type ${elf_type}, interpreter '${elf_interpreter}', shared libraries '${elf_needed}'")
if(NOT elf_class STREQUAL CLASS OR NOT elf_machine STREQUAL MACHINE)
    message(FATAL_ERROR "${BINARY} is not a ${CLASS} ${MACHINE} binary, as the compiler makes: ${seen}")
endif()
# musl-static-pie is read as static-pie, and a dynamic link must need the
# C library it names.
string(REGEX REPLACE "^(musl|glibc)-" "" want "${LINK}")
set(libc_pattern "")
if(LINK STREQUAL "glibc-dynamic")
    set(libc_pattern "(^|;)libc\\.so\\.6(;|$)")
elseif(LINK STREQUAL "musl-dynamic")
    set(libc_pattern "(^|;)libc\\.so")
elseif(NOT want STREQUAL "static-pie")
    message(FATAL_ERROR "unknown link '${LINK}'")
endif()
set(ok FALSE)
if(elf_link STREQUAL want)
    if(want STREQUAL "dynamic")
        if(elf_needed MATCHES "${libc_pattern}")
            set(ok TRUE)
        endif()
    elseif(elf_needed STREQUAL "")
        set(ok TRUE)
    endif()
endif()
if(NOT ok)
    message(FATAL_ERROR "${BINARY} is not linked as ${LINK}: ${seen}")
endif()
message("${BINARY}: ${LINK}, ${seen}")
