// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// kernel32-stand-in.dll: test-only. It exports the five functions greet.exe calls of
// KERNEL32, for greet-on-stand-in.exe, which is greet's own object file linked against
// this DLL instead. What each call answers comes from GREET_STAND_IN, which only this
// DLL reads; every call is logged, in order, on standard error, which the program
// itself never writes to. Like the program it needs no C runtime: it takes what it
// needs of KERNEL32 by GetProcAddress, so that none of the five names it defines is
// also imported.
//
// GREET_STAND_IN holds words of KEY=VALUE, separated by spaces:
//   write=A,B,...  the answers of the first WriteFile calls, one each, then
//   every=A,B,...  these, over and over (none: the call goes to KERNEL32 as it is).
//                  An answer is N: at most N bytes are written (0: none, and success);
//                  eN: the call fails with error N, writing nothing.
//   handle=null|invalid  what GetStdHandle answers, instead of the real handle.
//   hz=N, at=N     the frequency and first value of the counter, which moves only as
//                  Sleep and WriteFile say: WriteFile takes a millisecond, and Sleep
//   sleep=MODE     sleeps as asked (exact), a clock tick of 15.625 ms early, where it
//                  was asked for more than that (tick), or
//                  late (late), one count of the counter early (count), or half of
//                  what it was asked (half).
//   until=S        once the counter has moved S seconds, the process ends, exit code 42;
//                  after 100000 calls, it ends with exit code 43.
// The log has a line for each call, after it:
//   W HANDLE ASKED DONE ok|eERROR START END    the counter when it began, and ended
//   S MS COUNTER                                the counter when it returned
//   H WHICH HANDLE, C COUNTER, F HZ, and X CODE at the end.

// windows.h declares the five for importing; here they are defined instead.
#define GetStdHandle declared_GetStdHandle
#define QueryPerformanceCounter declared_QueryPerformanceCounter
#define QueryPerformanceFrequency declared_QueryPerformanceFrequency
#define Sleep declared_Sleep
#define WriteFile declared_WriteFile
#include <windows.h>
#undef GetStdHandle
#undef QueryPerformanceCounter
#undef QueryPerformanceFrequency
#undef Sleep
#undef WriteFile

#include <stdint.h>

#define EXPORT extern "C" __declspec(dllexport)

namespace {

using GetStdHandleFn = HANDLE(WINAPI *)(DWORD);
using WriteFileFn = BOOL(WINAPI *)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using GetEnvironmentVariableFn = DWORD(WINAPI *)(LPCSTR, LPSTR, DWORD);
using ExitProcessFn = void(WINAPI *)(UINT);
using SetLastErrorFn = void(WINAPI *)(DWORD);

struct Kernel32 {
	GetStdHandleFn get_std_handle;
	WriteFileFn write_file;
	GetEnvironmentVariableFn get_environment_variable;
	ExitProcessFn exit_process;
	SetLastErrorFn set_last_error;
};

// An answer of WriteFile.
struct Answer {
	bool fails;
	uint32_t value; // bytes at most, or the error
};

constexpr int kMostAnswers = 64;

struct Setting {
	Answer once[kMostAnswers];
	int once_count;
	Answer every[kMostAnswers];
	int every_count;
	int handle; // 0: real, 1: null, 2: invalid
	int64_t hz, at, until_s;
	int sleep_mode; // 0 exact, 1 tick early, 2 late, 3 one count early, 4 half
};

Kernel32 k;
Setting s;
bool ready;
int64_t counter;
long calls, writes;
char text[4096];

void *find(HMODULE m, const char *name)
{
	return reinterpret_cast<void *>(GetProcAddress(m, name));
}

bool starts(const char *p, const char *with)
{
	while (*with)
		if (*p++ != *with++)
			return false;
	return true;
}

int64_t number(const char *&p)
{
	int64_t n = 0;
	while (*p >= '0' && *p <= '9')
		n = n * 10 + (*p++ - '0');
	return n;
}

int answers(const char *&p, Answer *into)
{
	int n = 0;
	while (n < kMostAnswers && *p && *p != ' ') {
		const bool fails = *p == 'e';
		if (fails)
			p++;
		into[n].fails = fails;
		into[n].value = uint32_t(number(p));
		n++;
		if (*p == ',')
			p++;
		else
			break;
	}
	return n;
}

void parse(const char *p)
{
	s.hz = 10000000;
	s.at = 0;
	s.until_s = 3500;
	while (*p) {
		if (starts(p, "write="))
			p += 6, s.once_count = answers(p, s.once);
		else if (starts(p, "every="))
			p += 6, s.every_count = answers(p, s.every);
		else if (starts(p, "handle=null"))
			p += 11, s.handle = 1;
		else if (starts(p, "handle=invalid"))
			p += 14, s.handle = 2;
		else if (starts(p, "hz="))
			p += 3, s.hz = number(p);
		else if (starts(p, "at="))
			p += 3, s.at = number(p);
		else if (starts(p, "until="))
			p += 6, s.until_s = number(p);
		else if (starts(p, "sleep=tick"))
			p += 10, s.sleep_mode = 1;
		else if (starts(p, "sleep=late"))
			p += 10, s.sleep_mode = 2;
		else if (starts(p, "sleep=count"))
			p += 11, s.sleep_mode = 3;
		else if (starts(p, "sleep=half"))
			p += 10, s.sleep_mode = 4;
		else if (starts(p, "sleep=exact"))
			p += 11;
		while (*p && *p != ' ')
			p++; // what is not understood is passed over
		while (*p == ' ')
			p++;
	}
}

void set_up()
{
	if (ready)
		return;
	ready = true;
	HMODULE m = GetModuleHandleA("kernel32.dll");
	k.get_std_handle = reinterpret_cast<GetStdHandleFn>(find(m, "GetStdHandle"));
	k.write_file = reinterpret_cast<WriteFileFn>(find(m, "WriteFile"));
	k.get_environment_variable =
		reinterpret_cast<GetEnvironmentVariableFn>(find(m, "GetEnvironmentVariableA"));
	k.exit_process = reinterpret_cast<ExitProcessFn>(find(m, "ExitProcess"));
	k.set_last_error = reinterpret_cast<SetLastErrorFn>(find(m, "SetLastError"));
	static char setting[1024];
	const DWORD n = k.get_environment_variable("GREET_STAND_IN", setting, sizeof setting);
	if (n >= sizeof setting)
		setting[0] = 0;
	parse(setting);
	counter = s.at;
}

// The log's line being made, written whole to standard error.
int used;

void put(const char *p)
{
	while (*p && used < int(sizeof text) - 1)
		text[used++] = *p++;
}

void put(int64_t n)
{
	char digits[24];
	int i = 0;
	const bool negative = n < 0;
	uint64_t u = negative ? uint64_t(0) - uint64_t(n) : uint64_t(n);
	do
		digits[i++] = char('0' + u % 10);
	while ((u /= 10) != 0);
	if (negative)
		put("-");
	char one[2] = {0, 0};
	while (i > 0) {
		one[0] = digits[--i];
		put(one);
	}
}

void end_line()
{
	put("\n");
	DWORD done;
	k.write_file(k.get_std_handle(STD_ERROR_HANDLE), text, DWORD(used), &done, nullptr);
	used = 0;
}

[[noreturn]] void end(UINT code)
{
	put("X ");
	put(int64_t(code));
	end_line();
	k.exit_process(code);
	for (;;) {
	}
}

// Every call counts, so that a program that spins on the stand-in still ends.
void count_call()
{
	if (++calls > 100000)
		end(43);
}

void move_clock(int64_t ticks)
{
	counter += ticks;
	if (s.until_s > 0 && (counter - s.at) / s.hz >= s.until_s)
		end(42);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
	return TRUE;
}

EXPORT HANDLE WINAPI GetStdHandle(DWORD which)
{
	set_up();
	count_call();
	HANDLE h = k.get_std_handle(which);
	if (s.handle == 1)
		h = nullptr;
	else if (s.handle == 2)
		h = INVALID_HANDLE_VALUE;
	put("H ");
	put(int64_t(int32_t(which)));
	put(" ");
	put(int64_t(reinterpret_cast<intptr_t>(h)));
	end_line();
	return h;
}

EXPORT BOOL WINAPI WriteFile(HANDLE h, LPCVOID p, DWORD n, LPDWORD done, LPOVERLAPPED o)
{
	set_up();
	count_call();
	const long i = writes++;
	const Answer *a = nullptr;
	if (i < s.once_count)
		a = &s.once[i];
	else if (s.every_count > 0)
		a = &s.every[(i - s.once_count) % s.every_count];
	const int64_t start = counter;
	BOOL ok;
	DWORD error = 0, wrote = 0;
	if (a && a->fails) {
		*done = 0;
		error = a->value;
		ok = FALSE;
	} else if (a && a->value == 0) {
		*done = 0;
		ok = TRUE;
	} else {
		ok = k.write_file(h, p, a && a->value < n ? a->value : n, &wrote, o);
		error = ok ? 0 : GetLastError();
		*done = wrote;
	}
	counter += s.hz / 1000;
	put("W ");
	put(int64_t(reinterpret_cast<intptr_t>(h)));
	put(" ");
	put(int64_t(n));
	put(" ");
	put(int64_t(*done));
	if (ok) {
		put(" ok ");
	} else {
		put(" e");
		put(int64_t(error));
		put(" ");
	}
	put(start);
	put(" ");
	put(counter);
	end_line();
	if (!ok)
		k.set_last_error(error);
	return ok;
}

EXPORT void WINAPI Sleep(DWORD ms)
{
	set_up();
	count_call();
	int64_t ticks = int64_t(ms) * s.hz / 1000;
	const int64_t clock_tick = s.hz / 64; // 15.625 ms
	// early by a clock tick only what is longer than one: a Sleep never returns
	// before it was called
	if (s.sleep_mode == 1)
		ticks = ticks > clock_tick ? ticks - clock_tick : ticks;
	else if (s.sleep_mode == 2)
		ticks += clock_tick;
	else if (s.sleep_mode == 3)
		ticks = ticks > 0 ? ticks - 1 : 0;
	else if (s.sleep_mode == 4)
		ticks /= 2;
	counter += ticks;
	put("S ");
	put(int64_t(ms));
	put(" ");
	put(counter);
	end_line();
	move_clock(0);
}

EXPORT BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *now)
{
	set_up();
	count_call();
	now->QuadPart = counter;
	put("C ");
	put(counter);
	end_line();
	return TRUE;
}

EXPORT BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *hz)
{
	set_up();
	count_call();
	hz->QuadPart = s.hz;
	put("F ");
	put(s.hz);
	end_line();
	return TRUE;
}
