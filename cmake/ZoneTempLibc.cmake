# SPDX-License-Identifier: MIT
#
# Chooses the C library zone-temp links against, and how, by trying it.
#
# A panel starts the command every few seconds, so start-up is nearly all it
# costs, and most of that is the C library's own.  From fastest to slowest:
#
#   musl-static-pie  musl linked statically as a position-independent
#                    executable: a few thousand instructions, and the kernel
#                    still randomises where the program lies;
#   glibc-static     glibc linked statically: no dynamic loader, but glibc's
#                    own start-up is far slower;
#   glibc-dynamic    glibc linked dynamically, for distributions that forbid
#                    static binaries (or lack glibc's libc.a);
#   musl-dynamic     the same where the compiler's own C library is musl.
#
# Settings:
#   ZONE_TEMP_C_LIBRARY    auto (the fastest link that works) or one of the
#                          four links above.  A packager names one, so the
#                          build never depends on what happens to be
#                          installed.
#   ZONE_TEMP_LIBC         the older pair: auto, musl or glibc, with
#   ZONE_TEMP_STATIC       ON (default) or OFF for the compiler's own C
#                          library linked dynamically.  They name the same
#                          links; configure fails where they and
#                          ZONE_TEMP_C_LIBRARY disagree.
#   ZONE_TEMP_MUSL_PREFIX  a musl installation with include/ and lib/ under
#                          it; when empty, musl is looked for where
#                          distributions put it beside glibc.
#
# Nothing is taken from the compiler's name or triplet, and nothing from an
# earlier configure: each candidate link is compiled, linked and its ELF
# headers read (ZoneTempElf), in a probe, every time configure runs.  An
# explicit choice that does not link stops configure here, never in the
# middle of the build.
#
# Results:
#   ZONE_TEMP_LINK          the link chosen, one of the four above
#   ZONE_TEMP_LINK_LIBC     musl or glibc
#   ZONE_TEMP_LIBC_ARCHIVE  the libc.a a static build carries, for the
#                           package's Built-Using field; empty when unknown
#   ZONE_TEMP_READELF       the ELF reader, found once
#   ZONE_TEMP_ELF_CLASS,    what the compiler makes (ELF64, AArch64, ...),
#   ZONE_TEMP_ELF_MACHINE   read from the probe, not guessed from the host
#   zone-temp-libc          an INTERFACE library holding the compile and
#                           link options; every build of the command links it

include(ZoneTempElf)

set(zone_temp_links musl-static-pie glibc-static glibc-dynamic musl-dynamic)
set(ZONE_TEMP_C_LIBRARY auto CACHE STRING
    "C library link for zone-temp: auto, musl-static-pie, glibc-static, glibc-dynamic or musl-dynamic")
set_property(CACHE ZONE_TEMP_C_LIBRARY PROPERTY STRINGS auto ${zone_temp_links})
set(ZONE_TEMP_LIBC auto CACHE STRING "C library for zone-temp: auto, musl or glibc")
set_property(CACHE ZONE_TEMP_LIBC PROPERTY STRINGS auto musl glibc)
option(ZONE_TEMP_STATIC "Link zone-temp statically" ON)
set(ZONE_TEMP_MUSL_PREFIX "" CACHE PATH "musl installation (include/, lib/) for the musl build")
# Builds configured by zone-temp 1.2 kept their result in the cache.
unset(ZONE_TEMP_LINK CACHE)

# --- Refusals that need no probe --------------------------------------------

if(NOT ZONE_TEMP_C_LIBRARY IN_LIST zone_temp_links AND NOT ZONE_TEMP_C_LIBRARY STREQUAL "auto")
    list(JOIN zone_temp_links ", " links)
    message(FATAL_ERROR "ZONE_TEMP_C_LIBRARY is '${ZONE_TEMP_C_LIBRARY}': use auto or one of "
        "${links}")
endif()
if(NOT ZONE_TEMP_LIBC MATCHES "^(auto|musl|glibc)$")
    message(FATAL_ERROR "ZONE_TEMP_LIBC is '${ZONE_TEMP_LIBC}': use auto, musl or glibc")
endif()
# libgcov, which --coverage links in, calls glibc's own internals.
set(coverage FALSE)
if("${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES
        "(^| )(--coverage|-fprofile-arcs|-fprofile-generate)")
    set(coverage TRUE)
endif()

# --- Probes ------------------------------------------------------------------

set(ZONE_TEMP_READELF ${CMAKE_READELF})
if(NOT ZONE_TEMP_READELF)
    find_program(ZONE_TEMP_READELF_PROGRAM NAMES readelf llvm-readelf REQUIRED)
    set(ZONE_TEMP_READELF ${ZONE_TEMP_READELF_PROGRAM})
endif()

set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/zone-temp-probe)
set(probe_source ${probe_dir}/probe.cpp)
# The same calls the command makes, so a probe that links proves the
# command links.  musl names no macro for itself on purpose; its headers'
# __DEFINED_ guards are what sets them apart.
file(WRITE ${probe_source} [=[
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#if defined(ZONE_TEMP_EXPECT_MUSL) && (defined(__GLIBC__) || !defined(__DEFINED_FILE))
#error "these are not musl's headers"
#endif
#if defined(ZONE_TEMP_EXPECT_GLIBC) && !defined(__GLIBC__)
#error "these are not glibc's headers"
#endif
int main(int argc, char **argv) {
    FILE *file = fopen(argv[0], "r");
    long value = strtol(argv[argc - 1], nullptr, 10) / (argc * 1000);
    if (file != nullptr) {
        fclose(file);
    }
    return printf("%ld %s\n", value, strerror(errno)) < 0 || fflush(stdout) == EOF;
}
]=])

# One line from a failed probe's output: the error, or its last line.
function(zone_temp_first_error variable output)
    string(REGEX MATCH "[^\n]*(error|cannot find|undefined reference)[^\n]*" line "${output}")
    if(line STREQUAL "")
        string(REGEX MATCH "[^\n]+\n*$" line "${output}")
    endif()
    string(STRIP "${line}" line)
    set(${variable} "${line}" PARENT_SCOPE)
endfunction()

# Builds the probe with these options and reads what came out.  EXPECT is
# static-pie, static or dynamic.  Sets `ok`, `why` when it failed, and
# probe_class and probe_machine when it linked.
function(zone_temp_probe ok why)
    cmake_parse_arguments(PARSE_ARGV 2 probe "" "EXPECT" "COMPILE;LINK;LIBRARIES")
    set(binary ${probe_dir}/probe)
    file(REMOVE ${binary})
    try_compile(linked ${probe_dir}/build SOURCES ${probe_source}
        COMPILE_DEFINITIONS ${probe_COMPILE}
        LINK_OPTIONS ${probe_LINK}
        LINK_LIBRARIES ${probe_LIBRARIES}
        OUTPUT_VARIABLE output
        COPY_FILE ${binary})
    # try_compile keeps its result in the cache; every configure probes anew.
    set(built ${linked})
    unset(linked CACHE)
    set(${ok} FALSE PARENT_SCOPE)
    if(NOT built)
        zone_temp_first_error(line "${output}")
        set(${why} "the probe does not link: ${line}" PARENT_SCOPE)
        return()
    endif()
    zone_temp_read_elf(elf ${ZONE_TEMP_READELF} ${binary})
    if(elf_error)
        set(${why} "${elf_error}" PARENT_SCOPE)
    elseif(probe_EXPECT AND NOT elf_link STREQUAL probe_EXPECT)
        set(${why} "the probe linked as ${elf_link}, not ${probe_EXPECT}" PARENT_SCOPE)
    else()
        set(${ok} TRUE PARENT_SCOPE)
        set(${why} "" PARENT_SCOPE)
        set(probe_class ${elf_class} PARENT_SCOPE)
        set(probe_machine "${elf_machine}" PARENT_SCOPE)
    endif()
endfunction()

# The path of one of the compiler's own files (crtbeginS.o, libgcc.a, ...),
# or empty.
function(zone_temp_compiler_file variable name)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        set(path "")
    endif()
    set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# Which C library the compiler uses when it is given nothing: its own.  Its
# binary says what the compiler makes.
zone_temp_probe(own_glibc ignored COMPILE -DZONE_TEMP_EXPECT_GLIBC)
if(own_glibc)
    set(own_libc glibc)
else()
    zone_temp_probe(own_musl ignored COMPILE -DZONE_TEMP_EXPECT_MUSL)
    set(own_libc musl)
endif()
if(NOT own_glibc AND NOT own_musl)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} links neither glibc nor musl by default, or "
        "links nothing: zone-temp needs one of them")
endif()
set(ZONE_TEMP_ELF_CLASS ${probe_class})
set(ZONE_TEMP_ELF_MACHINE "${probe_machine}")

# Everything a static PIE needs on top of the compiler's own driver: the
# explicit ld options, because some drivers (32-bit ARM's GCC 12) know no
# -static-pie and quietly link a program that needs a dynamic loader.  A
# static PIE relocates itself at start-up and musl never makes the relocated
# data read-only, so a RELRO segment would protect nothing and only split
# the writable data over two pages, two page faults more at every start.
# Nor may its relocations be packed as RELR (Arch's LDFLAGS ask for that):
# musl's start-up code reads them only from 1.2.4 on, and an older musl's
# static PIE dies at its first instruction that needs one.  These -z options
# come after a packager's LDFLAGS, and so win.
set(static_pie_link -static-pie -Wl,-static,--no-dynamic-linker,-z,text -Wl,-z,norelro
    -Wl,-z,nopack-relative-relocs)

# musl installed beside glibc, at PREFIX: musl's headers in place of the
# compiler's, musl's start files and libc.a in place of its own, and no C++
# runtime, which the program does not use and musl does not carry.  The
# link options come before the objects and the libraries after them; libc.a
# and libgcc.a are a group, because libgcc calls back into the C library
# (32-bit ARM's division by zero raises SIGFPE).  Sets musl_ok, musl_why and
# the lists musl_compile, musl_link, musl_libraries.
function(zone_temp_probe_separate_musl include_dir lib_dir)
    set(musl_ok FALSE PARENT_SCOPE)
    foreach(file ${include_dir}/stdio.h ${lib_dir}/libc.a ${lib_dir}/rcrt1.o ${lib_dir}/crti.o
            ${lib_dir}/crtn.o)
        if(NOT EXISTS ${file})
            set(musl_why "no ${file}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    foreach(name include crtbeginS.o crtendS.o libgcc.a)
        zone_temp_compiler_file(path ${name})
        if(path STREQUAL "")
            set(musl_why "${CMAKE_CXX_COMPILER} has no ${name}" PARENT_SCOPE)
            return()
        endif()
        string(MAKE_C_IDENTIFIER "${name}" key)
        set(compiler_${key} ${path})
    endforeach()
    set(compile -nostdinc -isystem${include_dir} -isystem${compiler_include} -fPIE
        -fno-exceptions -fno-rtti)
    set(link ${static_pie_link} -nostdlib ${lib_dir}/rcrt1.o ${lib_dir}/crti.o
        ${compiler_crtbeginS_o})
    set(libraries -Wl,--start-group ${lib_dir}/libc.a ${compiler_libgcc_a} -Wl,--end-group
        ${compiler_crtendS_o} ${lib_dir}/crtn.o)
    zone_temp_probe(ok why EXPECT static-pie COMPILE -DZONE_TEMP_EXPECT_MUSL ${compile}
        LINK ${link} LIBRARIES ${libraries})
    set(musl_ok ${ok} PARENT_SCOPE)
    set(musl_why "${why}" PARENT_SCOPE)
    set(musl_compile ${compile} PARENT_SCOPE)
    set(musl_link ${link} PARENT_SCOPE)
    set(musl_libraries ${libraries} PARENT_SCOPE)
endfunction()

# Where musl lies beside glibc: Debian's multiarch folders (x86_64-linux-musl,
# arm-linux-musleabihf, ...), Arch's /usr/lib/musl, and /usr/local/musl, the
# default prefix of musl built from source.
function(zone_temp_musl_prefixes variable)
    if(NOT ZONE_TEMP_MUSL_PREFIX STREQUAL "")
        set(${variable} "${ZONE_TEMP_MUSL_PREFIX}/include|${ZONE_TEMP_MUSL_PREFIX}/lib"
            PARENT_SCOPE)
        return()
    endif()
    set(places "")
    if(CMAKE_LIBRARY_ARCHITECTURE MATCHES "-gnu")
        string(REPLACE "-gnu" "-musl" arch "${CMAKE_LIBRARY_ARCHITECTURE}")
        list(APPEND places "/usr/include/${arch}|/usr/lib/${arch}")
    endif()
    list(APPEND places "/usr/lib/musl/include|/usr/lib/musl/lib"
        "/usr/local/musl/include|/usr/local/musl/lib")
    set(${variable} "${places}" PARENT_SCOPE)
endfunction()

# Tries one link.  Sets ok, and either the link's options (libc_compile,
# libc_link, libc_libraries), where its C library came from (origin) and the
# libc.a it carries (archive), or the reasons it failed (`why`, a list).
function(zone_temp_try_link link)
    set(ok FALSE)
    set(why "")
    set(libc_compile "")
    set(libc_link "")
    set(libc_libraries "")
    set(archive "")
    set(origin "the compiler's own C library")
    if(link MATCHES "^musl-" AND coverage)
        list(APPEND why "musl: a coverage build needs glibc, since libgcov calls glibc's own internals")
    elseif(link MATCHES "-dynamic$" AND NOT link MATCHES "^${own_libc}-")
        list(APPEND why "${link}: the compiler's own C library is ${own_libc}, and only it links dynamically")
    elseif(link MATCHES "-dynamic$")
        # The compiler's default link, which configure has already seen work.
        set(ok TRUE)
    elseif(sanitize)
        list(APPEND why "${link}: the sanitizers need a dynamic build")
    elseif(link STREQUAL "glibc-static" AND NOT own_libc STREQUAL "glibc")
        list(APPEND why "glibc: the compiler's own C library is ${own_libc}")
    elseif(link STREQUAL "glibc-static")
        zone_temp_probe(ok reason EXPECT static LINK -static)
        if(ok)
            set(libc_link -static)
            zone_temp_compiler_file(archive libc.a)
        else()
            list(APPEND why "glibc static: ${reason}")
        endif()
    elseif(own_libc STREQUAL "musl")
        zone_temp_probe(ok reason EXPECT static-pie COMPILE -fPIE LINK ${static_pie_link})
        if(ok)
            set(libc_compile -fPIE)
            set(libc_link ${static_pie_link})
        else()
            list(APPEND why "musl: ${reason}")
        endif()
    else()
        zone_temp_musl_prefixes(places)
        foreach(place ${places})
            string(REPLACE "|" ";" dirs "${place}")
            list(GET dirs 1 lib_dir)
            zone_temp_probe_separate_musl(${dirs})
            if(musl_ok)
                set(ok TRUE)
                set(libc_compile ${musl_compile})
                set(libc_link ${musl_link})
                set(libc_libraries ${musl_libraries})
                set(origin ${lib_dir})
                set(archive ${lib_dir}/libc.a)
                break()
            endif()
            list(APPEND why "musl in ${lib_dir}: ${musl_why}")
        endforeach()
    endif()
    foreach(name ok why libc_compile libc_link libc_libraries archive origin)
        set(${name} "${${name}}" PARENT_SCOPE)
    endforeach()
endfunction()

# --- The choice ----------------------------------------------------------------

# The older pair of settings, read as one link; `auto` where they ask for
# nothing in particular.
if(NOT ZONE_TEMP_STATIC)
    if(ZONE_TEMP_LIBC STREQUAL "auto")
        set(older ${own_libc}-dynamic)
    else()
        set(older ${ZONE_TEMP_LIBC}-dynamic)
    endif()
elseif(ZONE_TEMP_LIBC STREQUAL "musl")
    set(older musl-static-pie)
elseif(ZONE_TEMP_LIBC STREQUAL "glibc")
    set(older glibc-static)
else()
    set(older auto)
endif()
set(older_settings "ZONE_TEMP_LIBC=${ZONE_TEMP_LIBC} and ZONE_TEMP_STATIC=${ZONE_TEMP_STATIC}")
if(ZONE_TEMP_C_LIBRARY STREQUAL "auto")
    set(request ${older})
    set(request_setting "${older_settings}")
elseif(older STREQUAL "auto" OR older STREQUAL ZONE_TEMP_C_LIBRARY)
    set(request ${ZONE_TEMP_C_LIBRARY})
    set(request_setting "ZONE_TEMP_C_LIBRARY=${ZONE_TEMP_C_LIBRARY}")
else()
    message(FATAL_ERROR "ZONE_TEMP_C_LIBRARY=${ZONE_TEMP_C_LIBRARY} disagrees with "
        "${older_settings}, which ask for ${older}: set one of them, and the other two to "
        "their defaults (-DZONE_TEMP_LIBC=auto -DZONE_TEMP_STATIC=ON)")
endif()

set(sanitize FALSE)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set(sanitize TRUE)
endif()
if(request STREQUAL "auto")
    set(candidates musl-static-pie glibc-static ${own_libc}-dynamic)
    if(sanitize)
        message(FATAL_ERROR "The sanitizers need a dynamic build: add "
            "-DZONE_TEMP_C_LIBRARY=${own_libc}-dynamic")
    endif()
else()
    set(candidates ${request})
endif()

# The first candidate that links is taken; `skipped` collects why each
# faster one was not.
set(skipped "")
set(ZONE_TEMP_LINK "")
foreach(candidate ${candidates})
    zone_temp_try_link(${candidate})
    if(ok)
        set(ZONE_TEMP_LINK ${candidate})
        break()
    endif()
    list(APPEND skipped ${why})
endforeach()

if(ZONE_TEMP_LINK STREQUAL "")
    list(JOIN skipped "\n  " reasons)
    message(FATAL_ERROR "${request_setting} cannot link:\n  ${reasons}\n"
        "For musl, install its development files (Debian and Ubuntu: musl-dev; Arch: musl) or "
        "set ZONE_TEMP_MUSL_PREFIX to a musl installation; for glibc linked statically, install "
        "glibc's libc.a (Fedora: glibc-static; openSUSE: glibc-devel-static); or configure with "
        "-DZONE_TEMP_C_LIBRARY=auto to take the fastest link that works.")
endif()
string(REGEX MATCH "^[a-z]+" ZONE_TEMP_LINK_LIBC "${ZONE_TEMP_LINK}")
set(ZONE_TEMP_LIBC_ARCHIVE "${archive}")

set(status "zone-temp: links ${ZONE_TEMP_LINK} (${origin})")
if(skipped)
    list(JOIN skipped "; " reasons)
    string(APPEND status ", since a faster link does not work here: ${reasons}")
    if(ZONE_TEMP_LINK STREQUAL "glibc-static" AND NOT coverage)
        string(APPEND status ".  For the faster musl static PIE, install musl's development "
            "files (Debian and Ubuntu: musl-dev; Arch: musl) or set ZONE_TEMP_MUSL_PREFIX")
    elseif(ZONE_TEMP_LINK MATCHES "-dynamic$" AND NOT coverage)
        string(APPEND status ".  For a faster static build, install musl's development files "
            "(Debian and Ubuntu: musl-dev; Arch: musl) or glibc's libc.a (Fedora: glibc-static; "
            "openSUSE: glibc-devel-static)")
    endif()
endif()
message(STATUS "${status}")

add_library(zone-temp-libc INTERFACE)
target_compile_options(zone-temp-libc INTERFACE ${libc_compile})
target_link_options(zone-temp-libc INTERFACE ${libc_link})
target_link_libraries(zone-temp-libc INTERFACE ${libc_libraries})
