# SPDX-License-Identifier: MIT
#
# Chooses how zone-temp links its C library, by trying it.
#
# A panel starts the command every few seconds, so start-up is nearly all it
# costs, and most of that is the C library's own.  Two links:
#
#   musl-static-pie  musl linked statically as a position-independent
#                    executable: a few thousand instructions, and the kernel
#                    still randomises where the program lies;
#   glibc-dynamic    the compiler's own C library linked dynamically, for
#   musl-dynamic     distributions that forbid static binaries (musl-dynamic
#                    where that library is musl).
#
# Settings:
#   ZONE_TEMP_C_LIBRARY    auto (the musl static PIE where it links, else the
#                          compiler's own dynamic link) or one of the links
#                          above.  A packager names one, so the build never
#                          depends on what happens to be installed.
#   ZONE_TEMP_MUSL_PREFIX  a musl installation with include/ and lib/ under
#                          it; when empty, musl is looked for where
#                          distributions put it beside glibc: Debian's
#                          multiarch folder for the compiler's triplet
#                          (CMAKE_LIBRARY_ARCHITECTURE, with -gnu made -musl),
#                          Arch's /usr/lib/musl and /usr/local/musl.
#
# Nothing else is taken from the compiler's name, and nothing from an
# earlier configure: each candidate link is compiled, linked and its ELF
# headers read (ZoneTempElf), in a probe, every time configure runs.  An
# explicit choice that does not link stops configure here, never in the
# middle of the build, with the linker's own first error and advice that
# fits it.  The settings of zone-temp 1.3 and before, ZONE_TEMP_LIBC and
# ZONE_TEMP_STATIC, are refused by name, saying which link does what they
# asked for.
#
# Results:
#   ZONE_TEMP_LINK          the link chosen, one of the three above
#   ZONE_TEMP_LINK_LIBC     musl or glibc
#   ZONE_TEMP_LIBC_ARCHIVE  the libc.a a static build carries, for the
#                           package's Built-Using field; empty when unknown
#   ZONE_TEMP_READELF       the ELF reader, found once
#   ZONE_TEMP_ELF_CLASS,    what the compiler makes (ELF64, AArch64, ...),
#   ZONE_TEMP_ELF_MACHINE   read from the probe, not guessed from the host
#   zone-temp-libc          an INTERFACE library holding the compile and
#                           link options; every build of the command links it

include(ZoneTempElf)

set(zone_temp_links musl-static-pie glibc-dynamic musl-dynamic)
set(ZONE_TEMP_C_LIBRARY auto CACHE STRING
    "C library link for zone-temp: auto, musl-static-pie, glibc-dynamic or musl-dynamic")
set_property(CACHE ZONE_TEMP_C_LIBRARY PROPERTY STRINGS auto ${zone_temp_links})
set(ZONE_TEMP_MUSL_PREFIX "" CACHE PATH "musl installation (include/, lib/) for the musl build")
# Builds configured by zone-temp 1.2 kept their result in the cache.
unset(ZONE_TEMP_LINK CACHE)

# --- Refusals that need no probe --------------------------------------------

if(NOT ZONE_TEMP_C_LIBRARY IN_LIST zone_temp_links AND NOT ZONE_TEMP_C_LIBRARY STREQUAL "auto")
    list(JOIN zone_temp_links ", " links)
    set(why "")
    if(ZONE_TEMP_C_LIBRARY STREQUAL "glibc-static")
        string(CONCAT why " (glibc's static link is gone since zone-temp 1.4.0: the musl "
            "static PIE starts faster, and the dynamic link is what distributions want)")
    endif()
    message(FATAL_ERROR "ZONE_TEMP_C_LIBRARY is '${ZONE_TEMP_C_LIBRARY}'${why}: use auto or "
        "one of ${links}")
endif()
# The older pair.  At their old defaults they asked for nothing, and a build
# tree of zone-temp 1.3 holds them so: they go quietly.
if(DEFINED ZONE_TEMP_LIBC OR DEFINED ZONE_TEMP_STATIC)
    set(older_libc auto)
    set(older_static ON)
    if(DEFINED ZONE_TEMP_LIBC)
        set(older_libc "${ZONE_TEMP_LIBC}")
    endif()
    if(DEFINED ZONE_TEMP_STATIC)
        set(older_static "${ZONE_TEMP_STATIC}")
    endif()
    if(older_libc STREQUAL "auto" AND older_static)
        unset(ZONE_TEMP_LIBC CACHE)
        unset(ZONE_TEMP_STATIC CACHE)
    else()
        if(NOT older_static)
            string(CONCAT instead "the compiler's own C library linked dynamically: "
                "-DZONE_TEMP_C_LIBRARY=glibc-dynamic (musl-dynamic where that library is musl)")
        elseif(older_libc STREQUAL "musl")
            set(instead "musl linked statically: -DZONE_TEMP_C_LIBRARY=musl-static-pie")
        else()
            string(CONCAT instead "glibc linked statically, a link that is gone: "
                "-DZONE_TEMP_C_LIBRARY=musl-static-pie starts faster, and "
                "-DZONE_TEMP_C_LIBRARY=glibc-dynamic links glibc")
        endif()
        message(FATAL_ERROR "ZONE_TEMP_LIBC=${older_libc} and ZONE_TEMP_STATIC=${older_static}: "
            "these settings are gone since zone-temp 1.4.0, and ZONE_TEMP_C_LIBRARY alone names "
            "the link.  What they asked for is " ${instead} ".  Configure again with "
            "-UZONE_TEMP_LIBC -UZONE_TEMP_STATIC and that setting.")
    endif()
endif()
# libgcov, which --coverage links in, calls glibc's own internals.
set(coverage FALSE)
if("${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES
        "(^| )(--coverage|-fprofile-arcs|-fprofile-generate)")
    set(coverage TRUE)
endif()
set(sanitize FALSE)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set(sanitize TRUE)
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

# The first line of a failed probe's output that says what went wrong: the
# linker's own words before the compiler driver's summary of them
# ("collect2: error: ld returned 1 exit status"), else a compiler error,
# else the last line.
function(zone_temp_first_error variable output)
    string(REGEX MATCH "\n[^\n]*(ld|ld\\.[a-z]+|lld)(-[0-9]+)?: [^\n]*" line "\n${output}")
    if(line STREQUAL "")
        string(REGEX MATCH "[^\n]*(error|cannot find|undefined reference)[^\n]*" line "${output}")
    endif()
    if(line STREQUAL "")
        string(REGEX MATCH "[^\n]+\n*$" line "${output}")
    endif()
    string(STRIP "${line}" line)
    set(${variable} "${line}" PARENT_SCOPE)
endfunction()

# Builds the probe with these options and reads what came out.  EXPECT is
# static-pie or dynamic.  Sets `ok`, `why` when it failed, probe_class and
# probe_machine when it linked, and probe_output to what the build said.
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
    set(probe_output "${output}" PARENT_SCOPE)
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
# -static-pie and quietly link a program that needs a dynamic loader.
set(static_pie_link -static-pie -Wl,-static,--no-dynamic-linker,-z,text)
# And what it should not get.  A static PIE relocates itself at start-up and
# musl never makes the relocated data read-only, so a RELRO segment would
# protect nothing and only split the writable data over two pages, two page
# faults more at every start.  Nor may its relocations be packed as RELR
# (Arch's LDFLAGS ask for that): musl's start-up code reads them only from
# 1.2.4 on, and an older musl's static PIE dies at its first instruction
# that needs one.  These come after a packager's LDFLAGS, and so win; each
# is given only where the linker takes it without a warning (lld 14 knows no
# -z nopack-relative-relocs, and makes no RELR unless asked), as
# check_linker_flag finds with --fatal-warnings.  Its answer is kept for
# this compiler and these flags only: another linker asks again.
include(CheckLinkerFlag)
set(CMAKE_REQUIRED_QUIET ON)
string(MD5 linker_key "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
foreach(option norelro nopack-relative-relocs)
    string(MAKE_C_IDENTIFIER "ZONE_TEMP_LINKER_TAKES_${option}_${linker_key}" taken)
    check_linker_flag(CXX "LINKER:--fatal-warnings,-z,${option}" ${taken})
    if(${taken})
        list(APPEND static_pie_link -Wl,-z,${option})
    endif()
endforeach()

# Builds the static-PIE probe.  Sets ok, why, and pie_link, its link options.
function(zone_temp_probe_static_pie ok why)
    cmake_parse_arguments(PARSE_ARGV 2 pie "" "" "COMPILE;LINK;LIBRARIES")
    zone_temp_probe(linked reason EXPECT static-pie COMPILE ${pie_COMPILE}
        LINK ${static_pie_link} ${pie_LINK} LIBRARIES ${pie_LIBRARIES})
    set(${ok} ${linked} PARENT_SCOPE)
    set(${why} "${reason}" PARENT_SCOPE)
    set(pie_link ${static_pie_link} ${pie_LINK} PARENT_SCOPE)
endfunction()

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
    set(libraries -Wl,--start-group ${lib_dir}/libc.a ${compiler_libgcc_a} -Wl,--end-group
        ${compiler_crtendS_o} ${lib_dir}/crtn.o)
    zone_temp_probe_static_pie(ok why COMPILE -DZONE_TEMP_EXPECT_MUSL ${compile}
        LINK -nostdlib ${lib_dir}/rcrt1.o ${lib_dir}/crti.o ${compiler_crtbeginS_o}
        LIBRARIES ${libraries})
    set(musl_ok ${ok} PARENT_SCOPE)
    set(musl_why "${why}" PARENT_SCOPE)
    set(musl_compile ${compile} PARENT_SCOPE)
    set(musl_link ${pie_link} PARENT_SCOPE)
    set(musl_libraries ${libraries} PARENT_SCOPE)
endfunction()

# Where musl lies beside glibc (see the header), as include|lib pairs.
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
    elseif(own_libc STREQUAL "musl")
        zone_temp_probe_static_pie(ok reason COMPILE -fPIE)
        if(ok)
            set(libc_compile -fPIE)
            set(libc_link ${pie_link})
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

# What to do about the reasons a musl static PIE did not link: a linker that
# cannot make one, or musl missing.
function(zone_temp_static_pie_advice variable reasons)
    if(reasons MATCHES "(unknown|unrecognized|unsupported) (option|argument)|not supported|-static-pie")
        string(CONCAT advice "This linker cannot make a static PIE: link with GNU ld "
            "(-fuse-ld=bfd in CMAKE_EXE_LINKER_FLAGS) or lld (-fuse-ld=lld); gold cannot.")
    elseif(reasons MATCHES "no [^ ]*(stdio\\.h|libc\\.a|rcrt1\\.o|crti\\.o|crtn\\.o)")
        string(CONCAT advice "Install musl's development files (Debian and Ubuntu: musl-dev; "
            "Arch: musl) or set ZONE_TEMP_MUSL_PREFIX to a musl installation.")
    else()
        set(advice "The linker's words above say why.")
    endif()
    set(${variable} "${advice}" PARENT_SCOPE)
endfunction()

# --- The choice ----------------------------------------------------------------

if(ZONE_TEMP_C_LIBRARY STREQUAL "auto")
    set(candidates musl-static-pie ${own_libc}-dynamic)
    if(sanitize)
        message(FATAL_ERROR "The sanitizers need a dynamic build: add "
            "-DZONE_TEMP_C_LIBRARY=${own_libc}-dynamic")
    endif()
else()
    set(candidates ${ZONE_TEMP_C_LIBRARY})
endif()

# The first candidate that links is taken; `skipped` collects why the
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
    zone_temp_static_pie_advice(advice "${reasons}")
    message(FATAL_ERROR "ZONE_TEMP_C_LIBRARY=${ZONE_TEMP_C_LIBRARY} cannot link:\n  ${reasons}\n"
        "${advice}  Or configure with -DZONE_TEMP_C_LIBRARY=auto, which falls back to the "
        "compiler's own dynamic link.")
endif()
string(REGEX MATCH "^[a-z]+" ZONE_TEMP_LINK_LIBC "${ZONE_TEMP_LINK}")
set(ZONE_TEMP_LIBC_ARCHIVE "${archive}")

set(status "zone-temp: links ${ZONE_TEMP_LINK} (${origin})")
if(skipped)
    list(JOIN skipped "; " reasons)
    string(APPEND status ", since the faster musl static PIE does not link here: ${reasons}")
    if(NOT coverage AND NOT sanitize)
        zone_temp_static_pie_advice(advice "${reasons}")
        string(APPEND status ".  ${advice}")
    endif()
endif()
message(STATUS "${status}")

add_library(zone-temp-libc INTERFACE)
target_compile_options(zone-temp-libc INTERFACE ${libc_compile})
target_link_options(zone-temp-libc INTERFACE ${libc_link})
target_link_libraries(zone-temp-libc INTERFACE ${libc_libraries})
