// SPDX-License-Identifier: MIT
// Compiled as greet is, never linked: a function that returns and keeps an array of ints
// on its stack, which -fstack-protector-strong guards and plain -fstack-protector does
// not. Every compiler then calls its own failure routine, __stack_chk_fail, from the
// check before the return. greet's main never returns, and whether a compiler guards a
// frame it never leaves is its own choice (GCC does, clang does not): this function
// shows what the flags give any code of greet's that does return.
extern "C" void greet_canary_fill(int *values, int count);

extern "C" int greet_canary_probe(int i)
{
	int values[4];
	greet_canary_fill(values, 4);
	return values[i & 3];
}
