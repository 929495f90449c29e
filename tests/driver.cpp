// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// greet-driver: starts a Windows program the way a Windows parent does, in the
// console the driver runs in, and reports on standard error what became of it.
// Test-only; it runs under Wine, on a terminal so that Wine gives it a console. Like
// the program it needs no C runtime, so that it runs on every Windows target.
//
// usage: greet-driver CASE PROGRAM
//   ctrl-c-pausing, ctrl-c-writing, ctrl-break-pausing, ctrl-break-writing:
//     the program is sent Ctrl+C or Ctrl+Break once it is in its pause, or in a write
//     held by a full pipe; reports "exit XXXXXXXX", "running", or "refused: ..."
//     where the console does not send the event.
//   nowait: the program's output is a full pipe in no-wait mode, drained five
//     seconds after "started"; reports "held N", the bytes of the line that came.
//   no-handles: the program is started with no standard handles and no console, as
//     a parent with neither may start it; reports "running" three seconds after
//     "started", or "exit XXXXXXXX".
//   read-only-file, pipe-reader-gone, invalid-handle: the program's
//     output is a handle that fails every write; three seconds after "started" reports
//     "running" if it runs, has written nothing to its standard error and nothing
//     reached the file; else what went wrong.
//   version: reads the program's version details as Windows does; reports
//     "version A.B.C.D FILE-VERSION PRODUCT-VERSION PRODUCT-NAME", or what is missing.
#include <windows.h>

#include <stddef.h>

// The compilers may call these for a copy or a cleared structure; no C runtime
// gives them here. Volatile, so that neither loop is itself made a call to them.
extern "C" void *memset(void *to, int byte, size_t n)
{
	volatile unsigned char *p = static_cast<unsigned char *>(to);
	while (n--)
		*p++ = static_cast<unsigned char>(byte);
	return to;
}

extern "C" void *memcpy(void *to, const void *from, size_t n)
{
	volatile unsigned char *p = static_cast<unsigned char *>(to);
	const unsigned char *q = static_cast<const unsigned char *>(from);
	while (n--)
		*p++ = *q++;
	return to;
}

namespace {

// Ctrl+C and Ctrl+Break reach every process in the console, the driver too: it
// takes them itself. A handler is not inherited, so the program keeps the default.
BOOL WINAPI keep_driver(DWORD)
{
	return TRUE;
}

// A line of the report, made in place.
class Text {
public:
	Text &operator<<(const char *s)
	{
		while (*s && n_ < sizeof text_ - 1)
			text_[n_++] = *s++;
		text_[n_] = 0;
		return *this;
	}
	Text &operator<<(unsigned long v) { return number(v, 10, 1); }
	Text &hex8(unsigned long v) { return number(v, 16, 8); }
	const char *get() const { return text_; }
	DWORD size() const { return DWORD(n_); }

private:
	Text &number(unsigned long v, unsigned base, int width)
	{
		char digits[24];
		int i = 0;
		do {
			digits[i++] = "0123456789abcdef"[v % base];
			v /= base;
		} while (v != 0 || i < width);
		char one[2] = {0, 0};
		while (i > 0) {
			one[0] = digits[--i];
			*this << one;
		}
		return *this;
	}
	char text_[512] = {};
	size_t n_ = 0;
};

void say(const Text &line)
{
	DWORD done;
	WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.get(), line.size(), &done, nullptr);
}

[[noreturn]] void report(const Text &line)
{
	say(line);
	ExitProcess(0);
}

[[noreturn]] void report(const char *line)
{
	report(Text() << line);
}

[[noreturn]] void fail(const char *call)
{
	report(Text() << call << " failed: error " << GetLastError() << "\n");
}

bool same(const char *a, const char *b)
{
	while (*a && *a == *b)
		a++, b++;
	return *a == *b;
}

bool starts(const char *s, const char *with)
{
	while (*with)
		if (*s++ != *with++)
			return false;
	return true;
}

bool holds(const char *s, const char *piece)
{
	for (; *s; s++)
		if (starts(s, piece))
			return true;
	return false;
}

struct Pipe {
	HANDLE r = nullptr, w = nullptr;
};

Pipe make_pipe()
{
	SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
	Pipe p;
	if (!CreatePipe(&p.r, &p.w, &inherit, 4096))
		fail("CreatePipe");
	SetHandleInformation(p.r, HANDLE_FLAG_INHERIT, 0);
	return p;
}

void set_wait(HANDLE pipe, DWORD mode)
{
	if (!SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr))
		fail("SetNamedPipeHandleState");
}

// Fills the pipe to the last byte and returns how many bytes that took.
DWORD fill(HANDLE w)
{
	set_wait(w, PIPE_READMODE_BYTE | PIPE_NOWAIT);
	static const char block[4096] = {};
	DWORD total = 0, done;
	const DWORD chunks[] = {sizeof block, 1};
	for (DWORD chunk : chunks)
		while (WriteFile(w, block, chunk, &done, nullptr) && done > 0)
			total += done;
	return total;
}

DWORD available(HANDLE r)
{
	DWORD n = 0;
	PeekNamedPipe(r, nullptr, 0, nullptr, &n, nullptr);
	return n;
}

// Reads n bytes, or what has come when the time is up; says how many came.
DWORD read_for(HANDLE r, DWORD n, DWORD ms)
{
	static char buf[4096];
	DWORD got = 0;
	for (DWORD waited = 0; got < n && waited < ms; waited += 10) {
		DWORD done = 0;
		const DWORD want = n - got < DWORD(sizeof buf) ? n - got : DWORD(sizeof buf);
		if (available(r) > 0 && ReadFile(r, buf, want, &done, nullptr))
			got += done;
		else
			Sleep(10);
	}
	return got;
}

PROCESS_INFORMATION start(char *program, HANDLE out, DWORD flags, HANDLE err = nullptr)
{
	STARTUPINFOA si = {};
	si.cb = sizeof si;
	si.dwFlags = STARTF_USESTDHANDLES;
	if (out) {
		si.hStdInput =
			CreateFileA("NUL", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
		si.hStdOutput = out;
		si.hStdError = err ? err : out;
		SetHandleInformation(si.hStdInput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
	}
	// The program goes when the driver does, however the driver ends: Windows keeps a
	// child running after its parent, and Wine starts it in a session of its own.
	HANDLE job = CreateJobObjectA(nullptr, nullptr);
	JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
	limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
	if (!job ||
	    !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit))
		fail("SetInformationJobObject");
	PROCESS_INFORMATION pi;
	if (!CreateProcessA(nullptr, program, nullptr, nullptr, TRUE, flags | CREATE_SUSPENDED,
			    nullptr, nullptr, &si, &pi))
		fail("CreateProcess");
	if (!AssignProcessToJobObject(job, pi.hProcess))
		fail("AssignProcessToJobObject");
	ResumeThread(pi.hThread);
	return pi;
}

// A file of the driver's own, deleted when the driver ends, and a second handle to it
// for the program.
struct File {
	HANDLE mine, theirs;
};

File temp_file(DWORD theirs_access)
{
	static char dir[MAX_PATH], path[MAX_PATH];
	if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "grt", 0, path))
		fail("GetTempFileName");
	const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
	SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
	File f;
	f.mine = CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, share, nullptr,
			     CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
	f.theirs = CreateFileA(path, theirs_access, share, &inherit, OPEN_EXISTING, 0, nullptr);
	if (f.mine == INVALID_HANDLE_VALUE || f.theirs == INVALID_HANDLE_VALUE)
		fail("CreateFile");
	return f;
}

// The handle of the kind named, and the file it writes to, if it is one.
HANDLE failing(const char *kind, HANDLE *file)
{
	if (same(kind, "read-only-file")) {
		const File f = temp_file(GENERIC_READ);
		*file = f.mine;
		return f.theirs;
	}
	if (same(kind, "pipe-reader-gone")) {
		const Pipe p = make_pipe();
		CloseHandle(p.r);
		return p.w;
	}
	if (same(kind, "invalid-handle"))
		return reinterpret_cast<HANDLE>(0x1234); // never a handle this driver opened
	report("unknown case\n");
}

// A string of the image's version details, in US English, added to the line.
void version_string(Text &line, const void *info, const char *name)
{
	char *value = nullptr;
	UINT n = 0;
	const Text key = Text() << "\\StringFileInfo\\040904B0\\" << name;
	if (!VerQueryValueA(info, key.get(), reinterpret_cast<void **>(&value), &n) || !n)
		report(Text() << "no " << name << "\n");
	char copy[256] = {};
	for (UINT i = 0; i < n && i < sizeof copy - 1 && value[i]; i++)
		copy[i] = value[i];
	line << copy;
}

[[noreturn]] void report_version(const char *program)
{
	static char info[65536];
	DWORD ignored;
	const DWORD size = GetFileVersionInfoSizeA(program, &ignored);
	if (!size || size > sizeof info || !GetFileVersionInfoA(program, 0, size, info))
		fail("GetFileVersionInfo");
	VS_FIXEDFILEINFO *fixed = nullptr;
	UINT n = 0;
	if (!VerQueryValueA(info, "\\", reinterpret_cast<void **>(&fixed), &n))
		report("no fixed file info\n");
	Text line;
	line << "version " << HIWORD(fixed->dwFileVersionMS) << "."
	     << LOWORD(fixed->dwFileVersionMS) << "." << HIWORD(fixed->dwFileVersionLS) << "."
	     << LOWORD(fixed->dwFileVersionLS) << " ";
	version_string(line, info, "FileVersion");
	line << " ";
	version_string(line, info, "ProductVersion");
	line << " ";
	version_string(line, info, "ProductName");
	report(line << "\n");
}

[[noreturn]] void end_of(HANDLE process, DWORD ms)
{
	if (WaitForSingleObject(process, ms) == WAIT_TIMEOUT)
		report("running\n");
	DWORD code;
	GetExitCodeProcess(process, &code);
	report(Text() << "exit " << Text().hex8(code).get() << "\n");
}

// The words of the command line, as the C runtime would split it for main: spaces
// split them, and double quotes hold spaces in one.
int split(char *line, char **words, int most)
{
	int n = 0;
	while (*line && n < most) {
		while (*line == ' ' || *line == '\t')
			line++;
		if (!*line)
			break;
		words[n++] = line;
		char *to = line;
		bool quoted = false;
		for (; *line && (quoted || (*line != ' ' && *line != '\t')); line++) {
			if (*line == '"')
				quoted = !quoted;
			else
				*to++ = *line;
		}
		if (*line)
			line++;
		*to = 0;
	}
	return n;
}

[[noreturn]] void drive(int argc, char **argv)
{
	if (argc != 3)
		report("usage: greet-driver CASE PROGRAM\n");
	const char *what = argv[1];
	if (same(what, "version"))
		report_version(argv[2]);
	SetConsoleCtrlHandler(keep_driver, TRUE);
	Pipe out = make_pipe();

	// The program's processor time is the test's to measure, from Linux: Wine does not
	// count it for GetProcessTimes. It has three seconds after "started", five while a
	// no-wait pipe holds its line.
	if (same(what, "nowait")) {
		const DWORD filler = fill(out.w);
		// its errors, of which it writes none, on the driver's: Wine's trace of it
		// goes there, where the test reads it, and not into the pipe
		start(argv[2], out.w, 0, GetStdHandle(STD_ERROR_HANDLE));
		say(Text() << "started\n");
		Sleep(5000);
		if (read_for(out.r, filler, 5000) != filler)
			report("filler not read\n");
		report(Text() << "held " << read_for(out.r, 12, 5000) << "\n");
	}
	if (same(what, "no-handles")) {
		PROCESS_INFORMATION pi = start(argv[2], nullptr, DETACHED_PROCESS);
		say(Text() << "started\n");
		end_of(pi.hProcess, 3000);
	}

	if (!starts(what, "ctrl-")) {
		HANDLE file = nullptr;
		HANDLE sink = failing(what, &file);
		const Pipe err = make_pipe();
		PROCESS_INFORMATION pi = start(argv[2], sink, 0, err.w);
		say(Text() << "started\n");
		if (WaitForSingleObject(pi.hProcess, 3000) != WAIT_TIMEOUT)
			end_of(pi.hProcess, 0);
		if (const DWORD n = available(err.r))
			report(Text() << "wrote " << n << " bytes to standard error\n");
		if (file && GetFileSize(file, nullptr) != 0)
			report(Text()
			       << "wrote " << GetFileSize(file, nullptr) << " bytes to the file\n");
		report("running\n");
	}

	const bool brk = starts(what, "ctrl-break-"), writing = holds(what, "-writing");
	const DWORD filler = writing ? fill(out.w) : 0;
	if (writing)
		set_wait(out.w, PIPE_READMODE_BYTE | PIPE_WAIT);
	// Ctrl+Break goes to a process group; Ctrl+C to the whole console, since a new
	// group starts with Ctrl+C turned off.
	PROCESS_INFORMATION pi = start(argv[2], out.w, brk ? CREATE_NEW_PROCESS_GROUP : 0);
	if (writing) {
		// Wine counts the bytes of a write that waits for room as available: a line
		// held in its write shows as 12 bytes more than the filler. A start under
		// load may take long; twenty seconds by the clock, within the test's wait
		// for the report, only bound the wait for it. A write that gives up, or
		// never comes, leaves the filler alone, and a program that ends is no longer
		// held.
		const DWORD from = GetTickCount();
		DWORD held = available(out.r);
		while (held != filler + 12 && GetTickCount() - from < 20000 &&
		       WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT)
			held = available(out.r);
		if (held != filler + 12 || WaitForSingleObject(pi.hProcess, 0) != WAIT_TIMEOUT)
			report(Text() << "not held in its write: " << held
				      << " bytes in the pipe after " << filler << "\n");
	} else if (read_for(out.r, 12, 30000) != 12) {
		report("no first line\n");
	}
	if (!GenerateConsoleCtrlEvent(brk ? CTRL_BREAK_EVENT : CTRL_C_EVENT,
				      brk ? pi.dwProcessId : 0))
		report(Text() << "refused: GenerateConsoleCtrlEvent failed with error "
			      << GetLastError() << "\n");
	end_of(pi.hProcess, 10000);
}

} // namespace

// The loader starts the driver here, with nothing run before it.
extern "C" void driver_start()
{
	static char line[4096];
	const char *given = GetCommandLineA();
	size_t n = 0;
	while (n < sizeof line - 1 && given[n]) {
		line[n] = given[n];
		n++;
	}
	char *argv[4] = {};
	drive(split(line, argv, 4), argv);
}
