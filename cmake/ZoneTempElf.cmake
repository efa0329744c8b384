# SPDX-License-Identifier: MIT
#
# How an ELF binary is linked, from one call of readelf (GNU's or LLVM's,
# which print the headers alike): its class and machine, and static-pie (a
# DYN file with no program interpreter), static or dynamic, with the shared
# libraries it needs.  Configure's link probes include it; run as a script,
# it checks the built command:
#   cmake -DREADELF=... -DBINARY=... -DLINK=musl-static-pie|glibc-dynamic|musl-dynamic
#         -DMACHINE=AArch64 -DCLASS=ELF64 -P ZoneTempElf.cmake

# Sets PREFIX_class, _machine, _link and _needed, or PREFIX_error.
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
    string(REGEX MATCHALL "\\(NEEDED\\)[^[\n]*\\[[^]\n]*\\]" needed "${headers}")
    list(TRANSFORM needed REPLACE ".*\\[(.*)\\]" "\\1")
    set(${prefix}_needed "${needed}" PARENT_SCOPE)
    set(link static)
    if(headers MATCHES "Requesting program interpreter")
        set(link dynamic)
    elseif(headers MATCHES "Type:[ \t]+DYN")
        set(link static-pie)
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
set(seen "${elf_class} ${elf_machine}, linked ${elf_link}, shared libraries '${elf_needed}'")
if(NOT elf_class STREQUAL CLASS OR NOT elf_machine STREQUAL MACHINE)
    message(FATAL_ERROR "${BINARY} is not a ${CLASS} ${MACHINE} binary, as the compiler makes: ${seen}")
endif()
# A static PIE needs no library at all; a dynamic link needs the C library
# it names (glibc's libc.so.6, musl's libc.so).
set(wanted_needed "^$")
if(LINK STREQUAL "glibc-dynamic")
    set(wanted_needed "(^|;)libc\\.so\\.6(;|$)")
elseif(LINK STREQUAL "musl-dynamic")
    set(wanted_needed "(^|;)libc\\.so")
endif()
string(REGEX REPLACE "^(musl|glibc)-" "" wanted_link "${LINK}")
if(NOT elf_link STREQUAL wanted_link OR NOT elf_needed MATCHES "${wanted_needed}")
    message(FATAL_ERROR "${BINARY} is not linked as ${LINK}: ${seen}")
endif()
message("${BINARY}: ${LINK}, ${seen}")
