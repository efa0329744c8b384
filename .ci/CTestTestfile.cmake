# SPDX-License-Identifier: MIT
# CI's jobs, one test each, which .ci/run runs with ctest in this folder: in
# parallel, the longest first by COST (seconds on two cores), each with the
# time limit .ci/run gives.  A job is `.ci/run job FUNCTION ARGS...`.
#
# build_job NAME SET-UP TESTS CHECKS -- CONFIGURE-ARGUMENTS...
#   SET-UP  how configure, build and tests run (.ci/setup)
#   TESTS   all, or the labels to run as a ctest -L expression (readout,
#           build, configure, install); /100 runs a tenth of the generated
#           cases, for slow runs under qemu or the sanitizers
#   CHECKS  after the tests, comma-separated: link=LINK (what configure
#           chose), deb or deb=ARCH (the Debian package, tests/check-package,
#           installed and removed), run or run=EMULATOR (the package's binary
#           against a zone 7, under qemu-user with its options,
#           colon-separated), emulated (ctest runs the test program through
#           the toolchain file's emulator), tidy (clang-tidy and cppcheck)
# rerun_job SET-UP TESTS SKIPPED...
#   the default build's suite again in a set-up that takes something away:
#   there exactly the tests named skip, each saying why

# Debian 13, in a fresh root of its own, and riscv64 from there.
add_test(debian-13 /bin/bash run job trixie_job)
set_tests_properties(debian-13 PROPERTIES COST 230)

add_test(default /bin/bash run job build_job default plain all
    link=musl-static-pie,deb,run,tidy --)
set_tests_properties(default PROPERTIES COST 70 FIXTURES_SETUP default-build)
# glibc's printf only fills stdout's buffer for a pipe or a file, and the
# write fails in the flush: this build's readout tests fail if the flush is
# not checked.
add_test(glibc-dynamic /bin/bash run job build_job glibc-dynamic plain readout|build
    link=glibc-dynamic,deb -- -DZONE_TEMP_C_LIBRARY=glibc-dynamic)
set_tests_properties(glibc-dynamic PROPERTIES COST 28)
add_test(sanitize /bin/bash run job build_job sanitize plain readout/100 link=glibc-dynamic --
    -DCMAKE_BUILD_TYPE=Debug -DZONE_TEMP_C_LIBRARY=glibc-dynamic
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set_tests_properties(sanitize PROPERTIES COST 22)
add_test(arm64 /bin/bash run job build_job arm64 plain all/100
    link=musl-static-pie,emulated,deb=arm64,run=qemu-aarch64-static --
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake)
set_tests_properties(arm64 PROPERTIES COST 47)
add_test(arm64-glibc-dynamic /bin/bash run job build_job arm64-glibc-dynamic plain
    readout|build/100 link=glibc-dynamic,emulated --
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
    -DZONE_TEMP_C_LIBRARY=glibc-dynamic)
set_tests_properties(arm64-glibc-dynamic PROPERTIES COST 33)
add_test(armhf /bin/bash run job build_job armhf plain readout|build/100
    link=musl-static-pie,emulated,deb=armhf --
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake)
set_tests_properties(armhf PROPERTIES COST 42)
add_test(armhf-glibc-dynamic /bin/bash run job build_job armhf-glibc-dynamic plain
    readout|build/100 link=glibc-dynamic,emulated --
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
    -DZONE_TEMP_C_LIBRARY=glibc-dynamic)
set_tests_properties(armhf-glibc-dynamic PROPERTIES COST 34)
add_test(raspberry-pi /bin/bash run job build_job raspberry-pi plain all/100
    link=musl-static-pie,emulated,deb=armhf,run=qemu-arm-static:-cpu:arm1176 --
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/armv6-raspberry-pi.cmake)
set_tests_properties(raspberry-pi PROPERTIES COST 58)
# A 32-bit ARM build where the kernel is 64-bit (a Pi 4 or 5 on 32-bit
# Raspberry Pi OS): CMake's processor says aarch64.
add_test(armhf-on-aarch64-kernel /bin/bash run job build_job armhf-on-aarch64-kernel plain
    all/100 link=musl-static-pie -- -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64
    -DCMAKE_CXX_COMPILER=arm-linux-gnueabihf-g++
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/qemu-arm-static;-L;/usr/arm-linux-gnueabihf")
set_tests_properties(armhf-on-aarch64-kernel PROPERTIES COST 46)
add_test(clang /bin/bash run job build_job clang no-readelf all link=musl-static-pie --
    -DCMAKE_CXX_COMPILER=clang++ -DZONE_TEMP_C_LIBRARY=musl-static-pie)
set_tests_properties(clang PROPERTIES COST 81)
add_test(ninja /bin/bash run job build_job ninja no-make all link=musl-static-pie --
    -G "Ninja Multi-Config" -DCMAKE_DEFAULT_BUILD_TYPE=Debug)
set_tests_properties(ninja PROPERTIES COST 54)
add_test(packager /bin/bash run job build_job packager packager readout|build
    link=musl-static-pie,deb --)
set_tests_properties(packager PROPERTIES COST 39)
add_test(packager-dynamic /bin/bash run job build_job packager-dynamic packager readout|build
    link=glibc-dynamic -- -DZONE_TEMP_C_LIBRARY=glibc-dynamic)
set_tests_properties(packager-dynamic PROPERTIES COST 21)

# The default build's reruns share its tree and its test log: one at a time,
# after it.
set(namespace_tests DefaultBuild.ReadsTheCompiledInSensorPath
    DefaultBuild.NamesTheCompiledInPathWhenTheZoneIsMissing configure-names-and-lists-sensors
    sensor-found-after-reboot)
add_test(default-rootless /bin/bash run job rerun_job rootless readout|install
    Readout.ReportsARefusedSensorFile install-and-uninstall)
add_test(default-unshare-refused /bin/bash run job rerun_job unshare-refused readout|configure
    ${namespace_tests})
add_test(default-no-unshare /bin/bash run job rerun_job no-unshare readout|configure
    ${namespace_tests})
add_test(default-plain-chroot /bin/bash run job rerun_job plain-chroot readout|configure)
add_test(default-mandoc-man /bin/bash run job rerun_job mandoc-man build)
set_tests_properties(default-rootless default-unshare-refused default-no-unshare
    default-plain-chroot default-mandoc-man PROPERTIES
    FIXTURES_REQUIRED default-build RESOURCE_LOCK default-build)
set_tests_properties(default-plain-chroot PROPERTIES COST 26)

# Checks that are not a build of the table.
add_test(formatting /bin/bash run job formatting_job)
add_test(dist /bin/bash run job dist_job)
set_tests_properties(dist PROPERTIES FIXTURES_SETUP archive)
add_test(toolchain-no-static /bin/bash run job toolchain_job no-static)
add_test(toolchain-musl-prefix /bin/bash run job toolchain_job musl-prefix)
add_test(toolchain-musl-compiler /bin/bash run job toolchain_job musl-compiler)
add_test(toolchain-linkers /bin/bash run job toolchain_job linkers)
set_tests_properties(toolchain-no-static PROPERTIES COST 49)
set_tests_properties(toolchain-musl-prefix PROPERTIES COST 46)
add_test(reproducible /bin/bash run job reproducible_job)
# With debug information, as a distribution builds it: its map, not ours.
add_test(reproducible-debug /bin/bash run job reproducible_job --packager-map
    -DCMAKE_BUILD_TYPE=RelWithDebInfo)
add_test(debugger /bin/bash run job debugger_job)
add_test(user-after-root /bin/bash run job user_after_root_job)
set_tests_properties(user-after-root PROPERTIES COST 51)
add_test(arch /bin/bash run job arch_job)
add_test(rpm /bin/bash run job rpm_job)
set_tests_properties(arch rpm PROPERTIES FIXTURES_REQUIRED archive)
set_tests_properties(arch PROPERTIES COST 93)
set_tests_properties(rpm PROPERTIES COST 38)
add_test(debhelper-arm64 /bin/bash run job debhelper_job)
set_tests_properties(debhelper-arm64 PROPERTIES COST 80)
