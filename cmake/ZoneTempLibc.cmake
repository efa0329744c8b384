# SPDX-License-Identifier: MIT
#
# Chooses how zone-temp links its C library, by trying it: a run's cost is
# nearly all start-up, most of it the C library's.  ZONE_TEMP_C_LIBRARY is
# auto (the musl static PIE where it links, else the compiler's own dynamic
# link) or one of: musl-static-pie (a few thousand instructions, and the
# kernel still randomises its place), glibc-dynamic or musl-dynamic (for
# distributions that forbid static binaries).  musl is the compiler's own, or
# lies beside glibc: at ZONE_TEMP_MUSL_PREFIX (include/, lib/), else in
# Debian's multiarch folder for the compiler's triplet (-gnu made -musl),
# Arch's /usr/lib/musl or /usr/local/musl.  Every configure links each
# candidate as a probe and reads its ELF headers (ZoneTempElf); an explicit
# choice that does not link stops configure, with the linker's error.
# Results: ZONE_TEMP_LINK, ZONE_TEMP_LINK_LIBC (musl or glibc),
# ZONE_TEMP_LIBC_ARCHIVE (for Built-Using), ZONE_TEMP_READELF,
# ZONE_TEMP_ELF_CLASS and _MACHINE, and zone-temp-libc, the INTERFACE library
# every build of the command links.

include(ZoneTempElf)

set(zone_temp_links musl-static-pie glibc-dynamic musl-dynamic)
set(ZONE_TEMP_C_LIBRARY auto CACHE STRING
    "C library link for zone-temp: auto, musl-static-pie, glibc-dynamic or musl-dynamic")
set_property(CACHE ZONE_TEMP_C_LIBRARY PROPERTY STRINGS auto ${zone_temp_links})
set(ZONE_TEMP_MUSL_PREFIX "" CACHE PATH "musl installation (include/, lib/) for the musl build")
if(NOT ZONE_TEMP_C_LIBRARY IN_LIST zone_temp_links AND NOT ZONE_TEMP_C_LIBRARY STREQUAL "auto")
    list(JOIN zone_temp_links ", " links)
    message(FATAL_ERROR "ZONE_TEMP_C_LIBRARY is '${ZONE_TEMP_C_LIBRARY}': use auto or one of "
        "${links}")
endif()
# libgcov, which --coverage links in, calls glibc's own internals; the
# sanitizers need a dynamic build.
set(coverage FALSE)
if("${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES
        "(^| )(--coverage|-fprofile-arcs|-fprofile-generate)")
    set(coverage TRUE)
endif()
set(sanitize FALSE)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set(sanitize TRUE)
endif()

set(ZONE_TEMP_READELF ${CMAKE_READELF})
if(NOT ZONE_TEMP_READELF)
    find_program(ZONE_TEMP_READELF_PROGRAM NAMES readelf llvm-readelf REQUIRED)
    set(ZONE_TEMP_READELF ${ZONE_TEMP_READELF_PROGRAM})
endif()

# The probe makes the calls the command makes, so a probe that links proves
# the command links.  musl names no macro for itself on purpose; its
# headers' __DEFINED_ guards set it apart.
set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/zone-temp-probe)
file(WRITE ${probe_dir}/probe.cpp [=[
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

# Builds the probe with these options.  Sets OK, WHY when it failed (the
# linker's own words before the compiler driver's summary of them, else a
# compiler error, else the last line), and probe_class and probe_machine.
# EXPECT is static-pie or dynamic.
function(zone_temp_probe ok why)
    cmake_parse_arguments(PARSE_ARGV 2 probe "" "EXPECT" "COMPILE;LINK;LIBRARIES")
    set(binary ${probe_dir}/probe)
    file(REMOVE ${binary})
    try_compile(linked ${probe_dir}/build SOURCES ${probe_dir}/probe.cpp
        COMPILE_DEFINITIONS ${probe_COMPILE} LINK_OPTIONS ${probe_LINK}
        LINK_LIBRARIES ${probe_LIBRARIES} OUTPUT_VARIABLE output COPY_FILE ${binary})
    # try_compile caches its result; every configure probes anew.
    set(built ${linked})
    unset(linked CACHE)
    set(${ok} FALSE PARENT_SCOPE)
    if(NOT built)
        string(REGEX MATCH "\n[^\n]*(ld|ld\\.[a-z]+|lld)(-[0-9]+)?: [^\n]*" line "\n${output}")
        if(line STREQUAL "")
            string(REGEX MATCH "[^\n]*(error|cannot find|undefined reference)[^\n]*" line "${output}")
        endif()
        if(line STREQUAL "")
            string(REGEX MATCH "[^\n]+\n*$" line "${output}")
        endif()
        string(STRIP "${line}" line)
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
        set(probe_class ${elf_class} PARENT_SCOPE)
        set(probe_machine "${elf_machine}" PARENT_SCOPE)
    endif()
endfunction()

# The compiler's own C library: the one it links given nothing.
zone_temp_probe(own_glibc ignored COMPILE -DZONE_TEMP_EXPECT_GLIBC)
set(own_libc glibc)
if(NOT own_glibc)
    zone_temp_probe(own_musl ignored COMPILE -DZONE_TEMP_EXPECT_MUSL)
    set(own_libc musl)
    if(NOT own_musl)
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} links neither glibc nor musl by default, or "
            "links nothing: zone-temp needs one of them")
    endif()
endif()
set(ZONE_TEMP_ELF_CLASS ${probe_class})
set(ZONE_TEMP_ELF_MACHINE "${probe_machine}")

# A static PIE's options, the ld ones too: 32-bit ARM's GCC 12 knows no
# -static-pie and quietly links a program that needs a dynamic loader.  No
# RELRO: musl never makes the relocated data read-only, so it would protect
# nothing and cost two page faults at every start.  No RELR (Arch's LDFLAGS
# ask for it): musl's start-up reads it only from 1.2.4 on, and an older
# musl's static PIE dies at its first instruction that needs one.  These
# come after a packager's LDFLAGS, and so win, each only where the linker
# takes it without a warning (lld 14 knows no -z nopack-relative-relocs);
# the answer is kept for this compiler and these flags.
include(CheckLinkerFlag)
set(CMAKE_REQUIRED_QUIET ON)
set(static_pie_link -static-pie -Wl,-static,--no-dynamic-linker,-z,text)
string(MD5 linker_key "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
foreach(option norelro nopack-relative-relocs)
    string(MAKE_C_IDENTIFIER "ZONE_TEMP_LINKER_TAKES_${option}_${linker_key}" taken)
    check_linker_flag(CXX "LINKER:--fatal-warnings,-z,${option}" ${taken})
    if(${taken})
        list(APPEND static_pie_link -Wl,-z,${option})
    endif()
endforeach()

# musl beside glibc, in the first of its places where it links: musl's
# headers, start files and libc.a in place of the compiler's, and no C++
# runtime, which the command does not use.  libc.a and libgcc.a are a group,
# as libgcc calls back into the C library (32-bit ARM's division by zero
# raises SIGFPE).  Sets musl_ok, musl_why (a list), musl_dir (its lib/)
# and the options musl_compile, musl_link and musl_libraries.
function(zone_temp_find_musl)
    if(ZONE_TEMP_MUSL_PREFIX STREQUAL "")
        set(places "")
        if(CMAKE_LIBRARY_ARCHITECTURE MATCHES "-gnu")
            string(REPLACE "-gnu" "-musl" arch "${CMAKE_LIBRARY_ARCHITECTURE}")
            list(APPEND places "/usr/include/${arch}|/usr/lib/${arch}")
        endif()
        list(APPEND places "/usr/lib/musl/include|/usr/lib/musl/lib"
            "/usr/local/musl/include|/usr/local/musl/lib")
    else()
        set(places "${ZONE_TEMP_MUSL_PREFIX}/include|${ZONE_TEMP_MUSL_PREFIX}/lib")
    endif()
    set(reasons "")
    foreach(place ${places})
        string(REGEX MATCH "^(.*)\\|(.*)$" ignored "${place}")
        set(include_dir ${CMAKE_MATCH_1})
        set(lib_dir ${CMAKE_MATCH_2})
        set(why "")
        foreach(file ${include_dir}/stdio.h ${lib_dir}/libc.a ${lib_dir}/rcrt1.o
                ${lib_dir}/crti.o ${lib_dir}/crtn.o)
            if(NOT EXISTS ${file} AND why STREQUAL "")
                set(why "no ${file}")
            endif()
        endforeach()
        foreach(name include crtbeginS.o crtendS.o libgcc.a)
            execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if((NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}") AND why STREQUAL "")
                set(why "${CMAKE_CXX_COMPILER} has no ${name}")
            endif()
            string(MAKE_C_IDENTIFIER "${name}" key)
            set(compiler_${key} ${path})
        endforeach()
        if(why STREQUAL "")
            set(compile -nostdinc -isystem${include_dir} -isystem${compiler_include} -fPIE
                -fno-exceptions -fno-rtti)
            set(link ${static_pie_link} -nostdlib ${lib_dir}/rcrt1.o ${lib_dir}/crti.o
                ${compiler_crtbeginS_o})
            set(libraries -Wl,--start-group ${lib_dir}/libc.a ${compiler_libgcc_a}
                -Wl,--end-group ${compiler_crtendS_o} ${lib_dir}/crtn.o)
            zone_temp_probe(ok why EXPECT static-pie COMPILE -DZONE_TEMP_EXPECT_MUSL ${compile}
                LINK ${link} LIBRARIES ${libraries})
            if(ok)
                foreach(name compile link libraries)
                    set(musl_${name} ${${name}} PARENT_SCOPE)
                endforeach()
                set(musl_dir ${lib_dir} PARENT_SCOPE)
                set(musl_ok TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
        list(APPEND reasons "musl in ${lib_dir}: ${why}")
    endforeach()
    set(musl_ok FALSE PARENT_SCOPE)
    set(musl_why "${reasons}" PARENT_SCOPE)
endfunction()

# What to do about the reasons the musl static PIE did not link.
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

# The first candidate that links is taken; `skipped` says why the faster
# one was not.
set(candidates ${ZONE_TEMP_C_LIBRARY})
if(ZONE_TEMP_C_LIBRARY STREQUAL "auto")
    set(candidates musl-static-pie ${own_libc}-dynamic)
    if(sanitize)
        message(FATAL_ERROR "The sanitizers need a dynamic build: add "
            "-DZONE_TEMP_C_LIBRARY=${own_libc}-dynamic")
    endif()
endif()
set(ZONE_TEMP_LINK "")
set(ZONE_TEMP_LIBC_ARCHIVE "")
set(origin "the compiler's own C library")
set(libc_compile "")
set(libc_link "")
set(libc_libraries "")
set(skipped "")
foreach(candidate ${candidates})
    if(candidate MATCHES "^musl-" AND coverage)
        list(APPEND skipped "musl: a coverage build needs glibc, since libgcov calls glibc's own internals")
    elseif(candidate MATCHES "-dynamic$" AND NOT candidate MATCHES "^${own_libc}-")
        list(APPEND skipped "${candidate}: the compiler's own C library is ${own_libc}, and only it links dynamically")
    elseif(candidate MATCHES "-dynamic$")
        # The compiler's default link, which its probe has shown to work.
        set(ZONE_TEMP_LINK ${candidate})
    elseif(sanitize)
        list(APPEND skipped "${candidate}: the sanitizers need a dynamic build")
    elseif(own_libc STREQUAL "musl")
        zone_temp_probe(ok why EXPECT static-pie COMPILE -fPIE LINK ${static_pie_link})
        if(ok)
            set(ZONE_TEMP_LINK ${candidate})
            set(libc_compile -fPIE)
            set(libc_link ${static_pie_link})
        else()
            list(APPEND skipped "musl: ${why}")
        endif()
    else()
        zone_temp_find_musl()
        if(musl_ok)
            set(ZONE_TEMP_LINK ${candidate})
            set(ZONE_TEMP_LIBC_ARCHIVE ${musl_dir}/libc.a)
            set(origin ${musl_dir})
            set(libc_compile ${musl_compile})
            set(libc_link ${musl_link})
            set(libc_libraries ${musl_libraries})
        else()
            list(APPEND skipped ${musl_why})
        endif()
    endif()
    if(ZONE_TEMP_LINK)
        break()
    endif()
endforeach()

if(ZONE_TEMP_LINK STREQUAL "")
    list(JOIN skipped "\n  " reasons)
    zone_temp_static_pie_advice(advice "${reasons}")
    message(FATAL_ERROR "ZONE_TEMP_C_LIBRARY=${ZONE_TEMP_C_LIBRARY} cannot link:\n  ${reasons}\n"
        "${advice}  Or configure with -DZONE_TEMP_C_LIBRARY=auto, which falls back to the "
        "compiler's own dynamic link.")
endif()
string(REGEX MATCH "^[a-z]+" ZONE_TEMP_LINK_LIBC "${ZONE_TEMP_LINK}")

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
# The static musl build serves fopen's one allocation from an arena of its
# own (src/arena.cpp), compiled into each build of the command; nothing else
# in it allocates.
if(ZONE_TEMP_LINK STREQUAL "musl-static-pie")
    target_sources(zone-temp-libc INTERFACE ${PROJECT_SOURCE_DIR}/src/arena.cpp)
endif()
target_compile_options(zone-temp-libc INTERFACE ${libc_compile})
target_link_options(zone-temp-libc INTERFACE ${libc_link})
target_link_libraries(zone-temp-libc INTERFACE ${libc_libraries})
