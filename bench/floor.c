/* SPDX-FileCopyrightText: 2026 the greet authors */
/* SPDX-License-Identifier: MIT */
/* The floor that greet is measured against: no C library, no start-up code,
 * nothing but the write and the sleep system calls. Never shipped. Built for
 * this machine and for each Linux target whose processor's system call it
 * knows; the numbers are the kernel's own, from its headers. */
#include <asm/unistd.h>

#ifndef PAUSE_NS
#define PAUSE_NS 1000000000000L
#endif

#if defined(__x86_64__)
static long sys4(long n, long a, long b, long c, long d)
{
	register long r10 __asm__("r10") = d;
	__asm__ volatile("syscall"
			 : "+a"(n)
			 : "D"(a), "S"(b), "d"(c), "r"(r10)
			 : "rcx", "r11", "memory");
	return n;
}
#elif defined(__arm__)
/* EABI: the number in r7, the result in r0 */
static long sys4(long n, long a, long b, long c, long d)
{
	register long r7 __asm__("r7") = n, r0 __asm__("r0") = a, r1 __asm__("r1") = b,
			 r2 __asm__("r2") = c, r3 __asm__("r3") = d;
	__asm__ volatile("svc 0" : "+r"(r0) : "r"(r7), "r"(r1), "r"(r2), "r"(r3) : "memory");
	return r0;
}
#elif defined(__mips__)
/* o32 and n64 alike: the number in v0, the arguments in a0 to a3, a3 set on an
 * error; the kernel may change at, v1, the temporaries, hi and lo */
static long sys4(long n, long a, long b, long c, long d)
{
	register long v0 __asm__("$2") = n, a0 __asm__("$4") = a, a1 __asm__("$5") = b,
			 a2 __asm__("$6") = c, a3 __asm__("$7") = d;
	__asm__ volatile("syscall"
			 : "+r"(v0), "+r"(a3)
			 : "r"(a0), "r"(a1), "r"(a2)
			 : "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24",
			   "$25", "hi", "lo", "memory");
	return v0;
}
#else
#error "no floor for this processor: its system call is not known here"
#endif

/* where the kernel starts it: the linker's default entry, which is MIPS' own */
#if defined(__mips__)
#define ENTRY "__start"
#else
#define ENTRY "_start"
#endif
void entry(void) __asm__(ENTRY);
void entry(void)
{
	static const char line[] = "Hello......\n";
	for (;;) {
		struct {
			long sec, nsec;
		} t = {PAUSE_NS / 1000000000, PAUSE_NS % 1000000000};
		/* write(1, line, 12), then clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) */
		sys4(__NR_write, 1, (long)line, 12, 0);
		sys4(__NR_clock_nanosleep, 1, 0, (long)&t, (long)&t);
	}
}
