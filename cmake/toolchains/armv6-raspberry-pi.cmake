# SPDX-License-Identifier: MIT
# Cross-builds the 32-bit Raspberry Pi package: code that runs on every Pi
# that 32-bit Raspberry Pi OS supports, from the ARM1176 of the Pi 1, Zero
# and Zero W (ARMv6) up.  Debian has no ARMv6 hard-float C library: its armhf
# baseline, musl-dev:armhf's libc.a included, is ARMv7 with Thumb-2, which
# dies of SIGILL on an ARM1176.  Its armel toolchain and musl-dev:armel are
# ARMv5TE, which every Pi runs.  The musl static PIE calls no library of the
# system, so its soft-float ABI need not match the system's hard-float one,
# and the package is for armhf, which is what dpkg on Raspberry Pi OS calls
# itself.  Only a static link runs there; a dynamic one needs armel's loader.
#
# The tests run under Debian's qemu-user-static with the CPU set to ARM1176,
# the test program (glibc armel, dynamic, with libgtest-dev:armel) too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)
set(ZONE_TEMP_DEBIAN_ARCHITECTURE armhf)
# -L is where qemu finds the target's dynamic loader, for the test program.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm-static -cpu arm1176 -L /usr/arm-linux-gnueabi)
