// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// greet: writes "Hello......" and a line feed to standard output at start and
// again after every pause of 1000 seconds, until it is stopped from outside.
// It reads nothing, writes nothing else and drops the result of every write.

#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#endif

#ifndef GREET_PAUSE_NS
#define GREET_PAUSE_NS 1000000000000 // 1000 s; test builds shorten it
#endif

#ifdef _WIN32

// On this target GCC starts main with a call to __main, for static constructors
// that a C runtime would run. This program has no runtime and no constructors.
extern "C" void __main() {} // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

// The loader moves an image to a random base only by applying its base relocations,
// and leaves one that has none at the base its header names. Code for x86-64 and ARM64
// addresses everything relative to itself and needs none: this pointer to itself gives
// the loader one to apply.
extern "C" const void *const greet_relocated = &greet_relocated;

static void ignore_write_signals() {}

// WriteFile on the handle as the process received it, with no runtime in between
// to turn the line feed into CR LF. A full pipe in no-wait mode
// takes nothing and still reports success; the line waits for room there too,
// in short sleeps, since nothing can wait for a pipe to become writable.
static void write_line(const char *p, DWORD n)
{
	HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
	DWORD done;

	while (n > 0 && WriteFile(out, p, n, &done, nullptr)) {
		if (done == 0)
			Sleep(20);
		p += done;
		n -= done;
	}
}

// Sleep runs on interrupt time, which ignores changes to the wall clock, but
// it may wake up to a clock tick early: the performance counter decides when
// the pause is over.
static void pause_for(int64_t ns)
{
	LARGE_INTEGER hz, now;
	QueryPerformanceFrequency(&hz);
	QueryPerformanceCounter(&now);
	const int64_t end = now.QuadPart + ns / 1000000000 * hz.QuadPart +
			    ns % 1000000000 * hz.QuadPart / 1000000000;

	while (now.QuadPart < end) {
		Sleep(DWORD((end - now.QuadPart) * 1000 / hz.QuadPart + 1));
		QueryPerformanceCounter(&now);
	}
}

#else

// A failed write must not end the program. A reader that has gone away and a file
// size limit raise signals whose default is to end it; ignored, they leave the write
// to fail with EPIPE or EFBIG, which is dropped like any other failure.
static void ignore_write_signals()
{
	(void)signal(SIGPIPE, SIG_IGN);
	(void)signal(SIGXFSZ, SIG_IGN);
}

// One line is never torn: short writes are finished, and a non-blocking
// descriptor that is full is waited on rather than given up.
static void write_line(const char *p, size_t n)
{
	while (n > 0) {
		ssize_t r = write(1, p, n);
		if (r > 0) {
			p += r;
			n -= size_t(r);
		} else if (r < 0 && errno == EAGAIN) {
			struct pollfd out = {1, POLLOUT, 0};
			poll(&out, 1, -1);
		} else if (!(r < 0 && errno == EINTR)) {
			return;
		}
	}
}

// A relative sleep on the monotonic clock: changes to the wall clock do not
// move it, and an interruption resumes with the time that remains.
static void pause_for(int64_t ns)
{
	struct timespec t = {time_t(ns / 1000000000), long(ns % 1000000000)};

	while (clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) == EINTR) {
	}
}

#endif

int main()
{
	static const char line[] = "Hello......\n";
	const int64_t pause_ns = GREET_PAUSE_NS;

	ignore_write_signals();
	for (;;) {
		write_line(line, sizeof line - 1);
		pause_for(pause_ns);
	}
}
