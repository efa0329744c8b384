// SPDX-License-Identifier: MIT
// What the floor programs share: system calls with no C library, and the
// line zone-temp prints, made from a sensor file's text of the kernel's form
// with no checking at all.

#include <sys/syscall.h> // the numbers only; nothing here links to a library

static long system_call(long number, long a, long b, long c, long d) {
    long result;
#if defined(__x86_64__)
    register long r10 __asm__("r10") = d;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
#elif defined(__aarch64__)
    register long x8 __asm__("x8") = number;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    result = x0;
#else
#error "bench/floor.h knows the system call convention of x86_64 and aarch64 only"
#endif
    return result;
}

#define AT_FDCWD_NUMBER -100
#define O_DIRECTORY_FLAG 0200000

// The kernel enters _start with the stack 16-byte aligned and no return
// address.
#if defined(__x86_64__)
#define FLOOR_ENTRY __attribute__((force_align_arg_pointer))
#else
#define FLOOR_ENTRY
#endif

// Reads the file at `path` in `folder` with one read, writes the line for
// it and exits.
__attribute__((noreturn)) static void print_readout(long folder, const char *path) {
    char text[32];
    long fd = system_call(SYS_openat, folder, (long)path, 0, 0);
    long length = system_call(SYS_read, fd, (long)text, sizeof text, 0);
    system_call(SYS_close, fd, 0, 0, 0);

    long millidegrees = 0;
    int negative = length > 0 && text[0] == '-';
    for (long i = negative; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        millidegrees = millidegrees * 10 + (text[i] - '0');
    }
    long degrees = millidegrees / 1000;

    char line[32] = "\xEF\x8B\x89 ";
    char *end = line + 4;
    if (negative && degrees != 0) {
        *end++ = '-';
    }
    char digits[12];
    int count = 0;
    do {
        digits[count++] = (char)('0' + degrees % 10);
        degrees /= 10;
    } while (degrees != 0);
    while (count > 0) {
        *end++ = digits[--count];
    }
    const char tail[] = "\xC2\xB0"
                        "C \n";
    for (unsigned i = 0; i < sizeof tail - 1; ++i) {
        *end++ = tail[i];
    }
    system_call(SYS_write, 1, (long)line, end - line, 0);
    system_call(SYS_exit_group, 0, 0, 0, 0);
    __builtin_unreachable();
}
