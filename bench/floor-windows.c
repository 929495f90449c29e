/* SPDX-FileCopyrightText: 2026 the greet authors */
/* SPDX-License-Identifier: MIT */
/* The floor that greet.exe is measured against: no C runtime, no start-up code,
 * nothing but the KERNEL32 calls that writing a line and sleeping need. Never shipped. */
#include <windows.h>

#ifndef PAUSE_MS
#define PAUSE_MS 1000000
#endif

void entry(void)
{
	static const char line[] = "Hello......\n";
	DWORD done;
	for (;;) {
		WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, 12, &done, NULL);
		Sleep(PAUSE_MS);
	}
}
