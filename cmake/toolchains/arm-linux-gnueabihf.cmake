# SPDX-License-Identifier: MIT
# Cross-builds for armhf with Debian's g++-arm-linux-gnueabihf and runs the
# tests under Debian's qemu-user-static; the target's musl-dev:armhf and
# libgtest-dev:armhf come through multiarch.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
# -L is where qemu finds the target's dynamic loader, for the test program,
# which links glibc dynamically.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm-static -L /usr/arm-linux-gnueabihf)
