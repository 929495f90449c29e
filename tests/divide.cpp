// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// Links as greet links, with a 64-bit division of values known only at run time, as
// a change to the pause could bring: on 32-bit ARM that division is libgcc's, whose
// division by zero raises a signal through the C library, so the two must link as one
// group. It is only linked, never run: the build fails where greet's link line cannot
// give the program what libgcc needs.
#include <stdint.h>

int main(int argc, char **)
{
	volatile int64_t n = int64_t(argc) << 40, d = argc;
	return int(n / d % 7);
}
