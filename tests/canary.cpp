// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// Compiled and linked as greet is, a program that is never run: a function that returns
// and keeps an array of ints on its stack, which -fstack-protector-strong guards and
// plain -fstack-protector does not. Every compiler then calls its own failure routine,
// __stack_chk_fail, from the check before the return. greet's main never returns, and
// whether a compiler guards a frame it never leaves is its own choice (GCC does, clang
// does not): this function shows what the flags give any code of greet's that does
// return. It is read in the linked program, since an object of a build with link-time
// optimization holds the compiler's intermediate code alone (Arch's makepkg.conf builds
// so); the program keeps its relocations (--emit-relocs), which name what each function
// calls.
#if defined(__has_attribute)
#if __has_attribute(noipa)
// GCC: neither inlined nor cloned under another name, even across the whole program
#define GREET_CANARY_OPAQUE __attribute__((noipa, used))
#endif
#endif
#ifndef GREET_CANARY_OPAQUE
#define GREET_CANARY_OPAQUE __attribute__((noinline, used))
#endif

extern "C" GREET_CANARY_OPAQUE void greet_canary_fill(int *values, int count)
{
	for (int i = 0; i < count; ++i)
		values[i] = i;
	// the array is kept in memory: the optimizer may not see through what fills it
	__asm__ volatile("" : : "r"(values) : "memory");
}

extern "C" GREET_CANARY_OPAQUE int greet_canary_probe(int i)
{
	int values[4];
	greet_canary_fill(values, 4);
	return values[i & 3];
}

int main(int argc, char **)
{
	return greet_canary_probe(argc);
}
