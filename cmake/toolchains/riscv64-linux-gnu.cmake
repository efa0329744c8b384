# SPDX-License-Identifier: MIT
# Cross-builds for riscv64 with Debian 13's g++-riscv64-linux-gnu and runs
# the tests under qemu-user; the target's musl-dev:riscv64 and
# libgtest-dev:riscv64 come through multiarch.  Debian 12 has the compiler
# and glibc for riscv64, but no musl-dev:riscv64 and no libgtest-dev:riscv64,
# so the musl static PIE and its suite build only from Debian 13 on.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE riscv64-linux-gnu)
# -L is where qemu finds the target's dynamic loader, for the test program,
# which links glibc dynamically.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-riscv64 -L /usr/riscv64-linux-gnu)
