# SPDX-License-Identifier: MIT
# CI's jobs, one test each, which .ci/run runs with ctest in this folder.
# job(NAME COST FUNCTION ARGS...) is `.ci/run job FUNCTION ARGS...`, a function of
# .ci/run or a command, run from the source folder, taking COST seconds on two cores
# (0: a short one); the longest start first.
# build_job NAME SET-UP TESTS CHECKS -- CONFIGURE-ARGUMENTS...
#   SET-UP  how configure, build and tests run (.ci/setup)
#   TESTS   all, or labels as for ctest -L; /100 runs a tenth of the generated
#           cases, for runs under qemu or the sanitizers
#   CHECKS  link=LINK (what configure chose), deb or deb=ARCH (tests/check-package),
#           run or run=EMULATOR (the package's binary, under qemu-user with its
#           options, colon-separated), emulated (the test program runs under the
#           toolchain's emulator), tidy (tests/check-tidy)
# suite DIR SET-UP TESTS SKIPPED...: the tests of build DIR in SET-UP; exactly the
#   tests named skip.
function(job name cost)
    add_test(${name} /bin/bash run job ${ARGN})
    set_tests_properties(${name} PROPERTIES COST ${cost})
endfunction()

# Debian 13, in a fresh root of its own, and riscv64 from there.
job(debian-13 230 trixie_job)

job(default 70 build_job default plain all link=musl-static-pie,deb,run,tidy --)
set_tests_properties(default PROPERTIES FIXTURES_SETUP default-build)
# glibc's printf only fills stdout's buffer for a pipe or a file, and the write fails
# in the flush: this build's readout tests fail if the flush is not checked.
job(glibc-dynamic 28 build_job glibc-dynamic plain readout|build link=glibc-dynamic,deb --
    -DZONE_TEMP_C_LIBRARY=glibc-dynamic)
job(sanitize 22 build_job sanitize plain readout/100 link=glibc-dynamic --
    -DCMAKE_BUILD_TYPE=Debug -DZONE_TEMP_C_LIBRARY=glibc-dynamic
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
job(arm64 47 build_job arm64 plain all/100
    link=musl-static-pie,emulated,deb=arm64,run=qemu-aarch64-static --
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake)
job(arm64-glibc-dynamic 33 build_job arm64-glibc-dynamic plain readout|build/100
    link=glibc-dynamic,emulated -- -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
    -DZONE_TEMP_C_LIBRARY=glibc-dynamic)
job(armhf 42 build_job armhf plain readout|build/100 link=musl-static-pie,emulated,deb=armhf --
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake)
job(armhf-glibc-dynamic 34 build_job armhf-glibc-dynamic plain readout|build/100
    link=glibc-dynamic,emulated -- -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
    -DZONE_TEMP_C_LIBRARY=glibc-dynamic)
job(raspberry-pi 58 build_job raspberry-pi plain all/100
    link=musl-static-pie,emulated,deb=armhf,run=qemu-arm-static:-cpu:arm1176 --
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/armv6-raspberry-pi.cmake)
# A 32-bit ARM build where the kernel is 64-bit (a Pi 4 or 5 on 32-bit Raspberry Pi
# OS): CMake's processor says aarch64.
job(armhf-on-aarch64-kernel 46 build_job armhf-on-aarch64-kernel plain all/100 link=musl-static-pie
    -- -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 -DCMAKE_CXX_COMPILER=arm-linux-gnueabihf-g++
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/qemu-arm-static\;-L\;/usr/arm-linux-gnueabihf")
job(clang 81 build_job clang no-readelf all link=musl-static-pie --
    -DCMAKE_CXX_COMPILER=clang++ -DZONE_TEMP_C_LIBRARY=musl-static-pie)
job(ninja 54 build_job ninja no-make all link=musl-static-pie --
    -G "Ninja Multi-Config" -DCMAKE_DEFAULT_BUILD_TYPE=Debug)
job(packager 39 build_job packager packager readout|build link=musl-static-pie,deb --)
job(packager-dynamic 21 build_job packager-dynamic packager readout|build link=glibc-dynamic --
    -DZONE_TEMP_C_LIBRARY=glibc-dynamic)

# The default build's suite again in the set-ups that take something away, which
# share its tree and its test log: one at a time, after it.
set(namespace_tests DefaultBuild.ReadsTheCompiledInSensorPath
    DefaultBuild.NamesTheCompiledInPathWhenTheZoneIsMissing configure-names-and-lists-sensors
    sensor-found-after-reboot)
job(default-rootless 0 suite .ci/work/default rootless readout|install
    Readout.ReportsARefusedSensorFile install-and-uninstall)
job(default-unshare-refused 0 suite .ci/work/default unshare-refused readout|configure
    ${namespace_tests})
job(default-no-unshare 0 suite .ci/work/default no-unshare readout|configure ${namespace_tests})
job(default-plain-chroot 26 suite .ci/work/default plain-chroot readout|configure)
job(default-mandoc-man 0 suite .ci/work/default mandoc-man build)
set_tests_properties(default-rootless default-unshare-refused default-no-unshare default-plain-chroot
    default-mandoc-man PROPERTIES FIXTURES_REQUIRED default-build RESOURCE_LOCK default-build)

# Checks that are not a build of the table.
job(formatting 0 sh -c "clang-format --dry-run --Werror src/*.cpp src/*.h tests/*.cpp tests/*.h")
job(dist 0 tests/check-archive . .ci/work/dist)
set_tests_properties(dist PROPERTIES FIXTURES_SETUP archive)
job(toolchain-no-static 49 tests/check-toolchain no-static .)
job(toolchain-musl-prefix 46 tests/check-toolchain musl-prefix .)
job(toolchain-musl-compiler 0 tests/check-toolchain musl-compiler .)
job(toolchain-linkers 0 tests/check-toolchain linkers .)
job(reproducible 0 tests/check-reproducible .)
# With debug information, as a distribution builds it: its map, not ours.
job(reproducible-debug 0 tests/check-reproducible . --packager-map -DCMAKE_BUILD_TYPE=RelWithDebInfo)
job(debugger 0 tests/check-debugger .)
job(user-after-root 51 tests/check-user-after-root .)
# CI itself ends at once when told to, leaving nothing running.
job(ci-stops-when-told 0 tests/check-ci-stops .)
# CI's apt-get waits for another apt's locks, up to a bound, saying so.
job(ci-waits-for-apt-locks 40 tests/check-ci-apt-locks .)
job(arch 93 arch_job)
job(rpm 38 rpm_job)
set_tests_properties(arch rpm PROPERTIES FIXTURES_REQUIRED archive)
job(debhelper-arm64 80 debhelper_job)
