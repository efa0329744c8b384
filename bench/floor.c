// SPDX-License-Identifier: MIT
// The floor under any readout: one process making exactly the system calls
// that a readout needs (open, read, close, write, exit) with no C library and
// no start-up code at all.  bench/run builds it with -nostdlib and
// -DSENSOR_PATH="..."; it prints the same line as zone-temp for a sensor
// file of the kernel's form and does no checking, which is the point.

#include "floor.h"

FLOOR_ENTRY void _start(void) {
    print_readout(AT_FDCWD_NUMBER, SENSOR_PATH);
}
