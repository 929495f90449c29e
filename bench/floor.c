/* SPDX-License-Identifier: MIT */
/* The floor that greet is measured against: no C library, no start-up code,
 * nothing but the write and the sleep system calls. Never shipped. */
#ifndef PAUSE_NS
#define PAUSE_NS 1000000000000L
#endif

static long sys4(long n, long a, long b, long c, long d)
{
	register long r10 __asm__("r10") = d;
	__asm__ volatile("syscall"
			 : "+a"(n)
			 : "D"(a), "S"(b), "d"(c), "r"(r10)
			 : "rcx", "r11", "memory");
	return n;
}

void _start(void)
{
	static const char line[] = "Hello......\n";
	for (;;) {
		struct {
			long sec, nsec;
		} t = {PAUSE_NS / 1000000000, PAUSE_NS % 1000000000};
		/* write(1, line, 12), then clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) */
		sys4(1, 1, (long)line, 12, 0);
		sys4(230, 1, 0, (long)&t, (long)&t);
	}
}
