// SPDX-License-Identifier: MIT
// greet-driver: starts a Windows program the way a Windows parent does, in the
// console the driver runs in, and reports on standard error what became of it.
// Test-only; it runs under Wine, on a terminal so that Wine gives it a console.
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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ctrl+C and Ctrl+Break reach every process in the console, the driver too: it
// takes them itself. A handler is not inherited, so the program keeps the default.
BOOL WINAPI keep_driver(DWORD)
{
	return TRUE;
}

void say(const std::string &line)
{
	DWORD done;
	WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), DWORD(line.size()), &done, nullptr);
}

[[noreturn]] void report(const std::string &line)
{
	say(line);
	ExitProcess(0);
}

std::string number(unsigned long n, const char *format = "%lu")
{
	char text[16];
	(void)std::snprintf(text, sizeof text, format, n);
	return text;
}

[[noreturn]] void fail(const char *call)
{
	report(std::string(call) + " failed: error " + number(GetLastError()) + "\n");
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
	for (DWORD chunk : {DWORD(sizeof block), DWORD(1)})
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

// Reads n bytes, or what has come when the time is up.
std::string read_for(HANDLE r, DWORD n, DWORD ms)
{
	std::string got;
	for (DWORD waited = 0; got.size() < n && waited < ms; waited += 10) {
		char buf[4096];
		DWORD done = 0;
		if (available(r) > 0 &&
		    ReadFile(r, buf, std::min(DWORD(sizeof buf), DWORD(n - got.size())), &done,
			     nullptr))
			got.append(buf, done);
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
	char dir[MAX_PATH], path[MAX_PATH];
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
HANDLE failing(const std::string &kind, HANDLE *file)
{
	if (kind == "read-only-file") {
		const File f = temp_file(GENERIC_READ);
		*file = f.mine;
		return f.theirs;
	}
	if (kind == "pipe-reader-gone") {
		const Pipe p = make_pipe();
		CloseHandle(p.r);
		return p.w;
	}
	if (kind == "invalid-handle")
		return reinterpret_cast<HANDLE>(0x1234); // never a handle this driver opened
	report("unknown case\n");
}

// A string of the image's version details, in US English.
std::string version_string(const std::vector<char> &info, const char *name)
{
	char *value = nullptr;
	UINT n = 0;
	const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
	if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void **>(&value), &n) || !n)
		report(std::string("no ") + name + "\n");
	return std::string(value, strnlen(value, n));
}

[[noreturn]] void report_version(const char *program)
{
	DWORD ignored;
	std::vector<char> info(GetFileVersionInfoSizeA(program, &ignored));
	if (info.empty() || !GetFileVersionInfoA(program, 0, DWORD(info.size()), info.data()))
		fail("GetFileVersionInfo");
	VS_FIXEDFILEINFO *fixed = nullptr;
	UINT n = 0;
	if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &n))
		report("no fixed file info\n");
	report("version " + number(HIWORD(fixed->dwFileVersionMS)) + "." +
	       number(LOWORD(fixed->dwFileVersionMS)) + "." +
	       number(HIWORD(fixed->dwFileVersionLS)) + "." +
	       number(LOWORD(fixed->dwFileVersionLS)) + " " + version_string(info, "FileVersion") +
	       " " + version_string(info, "ProductVersion") + " " +
	       version_string(info, "ProductName") + "\n");
}

[[noreturn]] void end_of(HANDLE process, DWORD ms)
{
	if (WaitForSingleObject(process, ms) == WAIT_TIMEOUT)
		report("running\n");
	DWORD code;
	GetExitCodeProcess(process, &code);
	report("exit " + number(code, "%08lx") + "\n");
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3)
		report("usage: greet-driver CASE PROGRAM\n");
	const std::string what = argv[1];
	if (what == "version")
		report_version(argv[2]);
	SetConsoleCtrlHandler(keep_driver, TRUE);
	Pipe out = make_pipe();

	// The program's processor time is the test's to measure, from Linux: Wine does not
	// count it for GetProcessTimes. It has three seconds after "started", five while a
	// no-wait pipe holds its line.
	if (what == "nowait") {
		const DWORD filler = fill(out.w);
		start(argv[2], out.w, 0);
		say("started\n");
		Sleep(5000);
		if (read_for(out.r, filler, 5000).size() != filler)
			report("filler not read\n");
		report("held " + number(read_for(out.r, 12, 5000).size()) + "\n");
	}
	if (what == "no-handles") {
		PROCESS_INFORMATION pi = start(argv[2], nullptr, DETACHED_PROCESS);
		say("started\n");
		end_of(pi.hProcess, 3000);
	}

	if (what.rfind("ctrl-", 0) != 0) {
		HANDLE file = nullptr;
		HANDLE sink = failing(what, &file);
		const Pipe err = make_pipe();
		PROCESS_INFORMATION pi = start(argv[2], sink, 0, err.w);
		say("started\n");
		if (WaitForSingleObject(pi.hProcess, 3000) != WAIT_TIMEOUT)
			end_of(pi.hProcess, 0);
		if (const DWORD n = available(err.r))
			report("wrote " + number(n) + " bytes to standard error\n");
		if (file && GetFileSize(file, nullptr) != 0)
			report("wrote " + number(GetFileSize(file, nullptr)) +
			       " bytes to the file\n");
		report("running\n");
	}

	const bool brk = what.rfind("ctrl-break-", 0) == 0,
		   writing = what.find("-writing") != std::string::npos;
	const DWORD filler = writing ? fill(out.w) : 0;
	if (writing)
		set_wait(out.w, PIPE_READMODE_BYTE | PIPE_WAIT);
	// Ctrl+Break goes to a process group; Ctrl+C to the whole console, since a new
	// group starts with Ctrl+C turned off.
	PROCESS_INFORMATION pi = start(argv[2], out.w, brk ? CREATE_NEW_PROCESS_GROUP : 0);
	if (writing) {
		// Wine counts the bytes of a write that waits for room as available: a line
		// held in its write shows as 12 bytes more than the filler.
		Sleep(1000);
		if (available(out.r) != filler + 12 ||
		    WaitForSingleObject(pi.hProcess, 0) != WAIT_TIMEOUT)
			report("not held in its write: " + number(available(out.r)) +
			       " bytes in the pipe after " + number(filler) + "\n");
	} else if (read_for(out.r, 12, 30000).size() != 12) {
		report("no first line\n");
	}
	if (!GenerateConsoleCtrlEvent(brk ? CTRL_BREAK_EVENT : CTRL_C_EVENT,
				      brk ? pi.dwProcessId : 0))
		report("refused: GenerateConsoleCtrlEvent failed with error " +
		       number(GetLastError()) + "\n");
	end_of(pi.hProcess, 10000);
}
