# SPDX-License-Identifier: MIT
#
# Chooses the C library zone-temp links against and how.
#
# A panel starts the command every few seconds, so start-up is nearly all it
# costs, and most of that is the C library's own.  musl, linked statically as
# a position-independent executable, starts in a few thousand instructions
# and keeps address-space randomisation; glibc linked statically skips the
# dynamic loader but starts far more slowly; glibc linked dynamically is for
# distributions that forbid static binaries.
#
#   ZONE_TEMP_LIBC    auto (musl when its development files are installed,
#                     else glibc), musl or glibc.  A packager names one, so
#                     the build never depends on what happens to be there.
#   ZONE_TEMP_STATIC  ON (default) links statically; OFF links glibc
#                     dynamically.
#
# Sets ZONE_TEMP_LINK to musl-static-pie, glibc-static or glibc-dynamic and
# ZONE_TEMP_LINK_LIBC to its C library, musl or glibc, and defines
# zone_temp_link(target), which builds and links a target that way.

set(ZONE_TEMP_LIBC auto CACHE STRING "C library for zone-temp: auto, musl or glibc")
set_property(CACHE ZONE_TEMP_LIBC PROPERTY STRINGS auto musl glibc)
option(ZONE_TEMP_STATIC "Link zone-temp statically" ON)

if(NOT ZONE_TEMP_LIBC MATCHES "^(auto|musl|glibc)$")
    message(FATAL_ERROR "ZONE_TEMP_LIBC is '${ZONE_TEMP_LIBC}': use auto, musl or glibc")
endif()
if(ZONE_TEMP_STATIC AND CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    message(FATAL_ERROR "The sanitizers need a dynamic build: add -DZONE_TEMP_STATIC=OFF")
endif()
if(NOT ZONE_TEMP_STATIC AND ZONE_TEMP_LIBC STREQUAL "musl")
    message(FATAL_ERROR "ZONE_TEMP_STATIC=OFF links glibc dynamically; musl is linked statically")
endif()

# Debian keeps musl under the compiler's triplet with "gnu" made "musl":
# x86_64-linux-musl, aarch64-linux-musl, arm-linux-musleabihf.
function(zone_temp_find_musl)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
        OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "-gnu" "-musl" musl_triplet "${triplet}")
    set(include_dir /usr/include/${musl_triplet})
    set(lib_dir /usr/lib/${musl_triplet})
    set(found TRUE)
    foreach(file ${include_dir}/stdio.h ${lib_dir}/libc.a ${lib_dir}/rcrt1.o ${lib_dir}/crti.o
            ${lib_dir}/crtn.o)
        if(NOT EXISTS ${file})
            set(found FALSE)
        endif()
    endforeach()
    set(ZONE_TEMP_MUSL_FOUND ${found} PARENT_SCOPE)
    set(ZONE_TEMP_MUSL_INCLUDE_DIR ${include_dir} PARENT_SCOPE)
    set(ZONE_TEMP_MUSL_LIB_DIR ${lib_dir} PARENT_SCOPE)
endfunction()

# The path of one of the compiler's own files (crtbeginS.o, libgcc.a, ...).
function(zone_temp_compiler_file variable name)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${name}, which a musl link needs")
    endif()
    set(${variable} ${path} PARENT_SCOPE)
endfunction()

if(NOT ZONE_TEMP_STATIC)
    set(ZONE_TEMP_LINK glibc-dynamic)
elseif(ZONE_TEMP_LIBC STREQUAL "glibc")
    set(ZONE_TEMP_LINK glibc-static)
else()
    zone_temp_find_musl()
    if(ZONE_TEMP_MUSL_FOUND)
        set(ZONE_TEMP_LINK musl-static-pie)
    elseif(ZONE_TEMP_LIBC STREQUAL "musl")
        message(FATAL_ERROR "ZONE_TEMP_LIBC=musl, but musl's development files are not in "
            "${ZONE_TEMP_MUSL_INCLUDE_DIR} and ${ZONE_TEMP_MUSL_LIB_DIR}: install the Debian "
            "package musl-dev (or musl-tools)")
    else()
        set(ZONE_TEMP_LINK glibc-static)
        message(STATUS "zone-temp: musl is not installed, so the command links glibc statically; "
            "install the Debian package musl-dev for the faster musl static PIE")
    endif()
endif()

# Kept in the cache for the packaging check, which reads it there.
set(ZONE_TEMP_LINK ${ZONE_TEMP_LINK} CACHE INTERNAL "How zone-temp links its C library")
string(REGEX MATCH "^[a-z]+" ZONE_TEMP_LINK_LIBC "${ZONE_TEMP_LINK}")

if(ZONE_TEMP_LINK STREQUAL "musl-static-pie")
    zone_temp_compiler_file(gcc_include_dir include)
    zone_temp_compiler_file(crtbegin crtbeginS.o)
    zone_temp_compiler_file(crtend crtendS.o)
    zone_temp_compiler_file(libgcc libgcc.a)
    message(STATUS "zone-temp: links musl statically as a static PIE (${ZONE_TEMP_MUSL_LIB_DIR})")
elseif(ZONE_TEMP_LINK STREQUAL "glibc-static")
    message(STATUS "zone-temp: links glibc statically")
else()
    message(STATUS "zone-temp: links glibc dynamically")
endif()

function(zone_temp_link target)
    if(ZONE_TEMP_LINK STREQUAL "glibc-static")
        target_link_options(${target} PRIVATE -static)
    elseif(ZONE_TEMP_LINK STREQUAL "musl-static-pie")
        # musl's headers in place of glibc's; no C++ runtime, which the
        # program does not use and musl does not carry.
        target_compile_options(${target} PRIVATE -nostdinc
            "SHELL:-isystem ${ZONE_TEMP_MUSL_INCLUDE_DIR}" "SHELL:-isystem ${gcc_include_dir}"
            -fPIE -fno-exceptions -fno-rtti)
        # The link options come before the objects and the libraries after
        # them, the order a static PIE needs: rcrt1.o relocates the program
        # itself at start-up, as the dynamic loader would.  It does not make
        # the relocated data read-only afterwards, so a RELRO segment would
        # protect nothing and only split the writable data over two pages,
        # each a page fault at every start.
        set(lib ${ZONE_TEMP_MUSL_LIB_DIR})
        target_link_options(${target} PRIVATE -static-pie -nostdlib -Wl,-z,norelro
            ${lib}/rcrt1.o ${lib}/crti.o ${crtbegin})
        target_link_libraries(${target} PRIVATE ${lib}/libc.a ${libgcc} ${crtend} ${lib}/crtn.o)
    endif()
endfunction()
