# SPDX-License-Identifier: MIT
# Cross-builds for arm64 with Debian's g++-aarch64-linux-gnu and runs the
# tests under Debian's qemu-user-static; the target's musl-dev:arm64 and
# libgtest-dev:arm64 come through multiarch.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# -L is where qemu finds the target's dynamic loader, for the test program,
# which links glibc dynamically.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static -L /usr/aarch64-linux-gnu)
