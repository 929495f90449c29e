// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// Starting the program under test as a child process and watching what it
// leaves on its descriptors, with every wait bounded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;

inline const std::string kLine = "Hello......\n";
inline constexpr ms kPause{GREET_QUICK_PAUSE_MS};

// Polls until done() holds or the time is up; says whether it held.
template <class Done> bool wait_until(ms limit, Done done, ms step = 5ms)
{
	const auto end = Clock::now() + limit;
	while (!done()) {
		if (Clock::now() >= end)
			return false;
		std::this_thread::sleep_for(step);
	}
	return true;
}

// An owned file descriptor. Every one the harness opens is close-on-exec, so that no
// child inherits it by accident; Child gives a child only the three it names.
class Fd {
public:
	Fd() = default;
	explicit Fd(int fd) : fd_(fd) {}
	Fd(Fd &&o) noexcept : fd_(o.release()) {}
	Fd &operator=(Fd &&o) noexcept;
	~Fd() { reset(); }
	int get() const { return fd_; }
	int release();
	void reset();

private:
	int fd_ = -1;
};

struct Pipe {
	Fd r, w;
	Pipe();
};

Fd open_file(const char *path, int flags);
// An unlinked temporary file; read it back with contents().
Fd temp_file();
std::string contents(const Fd &file);

// Reads until n bytes have come, end of file, or the time is up.
std::string read_bytes(const Fd &fd, size_t n, ms limit);
// Whatever can be read now, without waiting.
std::string read_ready(const Fd &fd);
// True if nothing becomes readable for the whole time.
bool stays_silent(const Fd &fd, ms limit);
// Fills a pipe to the last byte and returns how many bytes that took.
size_t fill(const Pipe &p, bool leave_nonblocking);

// An output that times each line by its write: a connected pair of sequenced-packet
// sockets, which the kernel stamps, as it queues each write on the reading end, with the
// wall clock (SO_TIMESTAMPNS). The reader's own wake-up, late on a loaded machine, does
// not move the stamp. A write of the program is a record, a Windows program's WriteFile
// under Wine too.
struct Stamped {
	Fd r, w;
	Stamped();
};
using Wall = std::chrono::system_clock;
struct StampedLine {
	std::string bytes;
	Wall::time_point at; // the stamp of the write that ended the line
};
// Reads records until a line's bytes have come, end of file, or the time is up.
StampedLine stamped_line(const Fd &r, ms limit);

// How a program is started: the executable itself, or the Windows one under Wine.
struct Program {
	std::vector<std::string> argv;
	std::vector<std::string> env;
	bool windows = false;
};

// "greet" or "greet-quick" for the target this test run is for, or for the platform
// named.
Program program(const std::string &name);
Program program(const std::string &name, bool windows);
// This run's target, as its environment names it (GREET_PLATFORM, GREET_LINUX_DIR and
// the rest): whether it is a Windows one; the folder of its Linux or Windows
// executables, and for Linux an object file there compiled as greet is (canary.cpp); for
// Windows, the objdump that reads its images; and the command that runs its programs here
// (none where Linux runs them itself).
bool windows_run();
std::string linux_dir();
std::string linux_processor(); // as its .tar.gz is named
std::string linux_canary();
std::string windows_dir();
std::string windows_objdump();
// The oldest Windows a target's images ask for, MAJOR.MINOR, as its row gives it.
std::string windows_first();
std::string runner();
// Why this platform's executables cannot be run: the run was not given them.
std::string missing_platform();
std::string missing_platform(bool windows);
// How long the first line may take to come: Wine is slow to start.
ms start_limit();

struct Launch {
	std::vector<std::string> args;   // appended to the program's command line
	std::vector<std::string> env;    // added to the program's environment
	int in = -1, out = -1, err = -1; // -1: the descriptor is closed in the child
	std::vector<int> ignored;        // signals the launcher leaves ignored
	std::vector<std::string> prefix; // a command that runs the program, such as strace
};

// A started child; it and its process group are killed when this goes away.
class Child {
public:
	Child(const Program &p, const Launch &l);
	Child(Child &&o) noexcept : pid_(o.pid_), status_(o.status_) { o.pid_ = -1; }
	Child(const Child &) = delete;
	~Child();
	pid_t pid() const { return pid_; }
	bool running();
	void signal(int sig) const;
	// The wait status, or -1 if it has not ended in time.
	int wait_exit(ms limit);
	// Waits until the process runs the named program, "greet" say, as greet, under its
	// runner or, once Wine has loaded it, as greet.exe; false if that did not happen in time.
	bool wait_started(const std::string &name, ms limit) const;

private:
	pid_t pid_ = -1;
	int status_ = -1;
};

// A file of /proc/PID, read whole; empty if the process is gone.
std::string proc_file(pid_t pid, const char *file);
// The first child process of pid, waited for up to the limit; -1 if none came.
pid_t child_of(pid_t pid, ms limit);
// A process whose environment holds the entry and whose name is comm, waited for up
// to the limit; -1 if none came.
pid_t process_with(const std::string &entry, const std::string &comm, ms limit);
// The system call the process is blocked in (its number), or -1.
long syscall_of(pid_t pid);
// Whether the process is blocked in a write, in the system calls of its own ABI.
bool blocked_in_write(pid_t pid);
// Once the process has settled after its start (or once `settle` has passed, where what
// is measured lasts only so long), the thread that runs the program does not run at all
// over the time given: the kernel counts no time slice and no time on a processor for it.
testing::AssertionResult stays_idle(pid_t pid, ms over, ms settle = start_limit());
// A command's standard output; nothing for a command that cannot be run.
std::string output_of(const std::vector<std::string> &argv);

// Tests that fail at once where this run was not given its target: ctest registers
// each case only where it can run, so a case has nothing to skip.
template <class Base> class On : public Base {
protected:
	void SetUp() override
	{
		if (auto why = missing_platform(); !why.empty())
			FAIL() << why;
	}
};
using Greet = On<testing::Test>;
template <class T> using GreetWith = On<testing::TestWithParam<T>>;

// A row of a table of cases is shown by its name where a case of it fails, as in the
// case's own name, and not as the bytes of the row. It is declared in the including
// file's own unnamed namespace, where its tables' rows are, so that GoogleTest finds it.
namespace { // NOLINT(cert-dcl59-cpp,google-build-namespaces)
template <class Row>
requires requires(const Row &row)
{
	std::string(row.name);
}
void PrintTo(const Row &row, std::ostream *os)
{
	*os << row.name;
}
} // namespace
