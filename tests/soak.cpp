// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// Long runs of greet-soak, the program with a 100 us pause: over 100,000 cycles
// every line arrives whole, as many as were written, and the process's memory
// and descriptors stay as they were after its first thousand cycles.

#include "child.h"

#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr long kCycles = 100000;
// Reads of whole lines: a line split across two reads is still checked, but only a
// read that ends where a line ends lets whole() speak for what came so far.
const size_t kChunk = 341 * kLine.size();

// A named counter from /proc/PID/status or /proc/PID/io.
long counter(pid_t pid, const char *file, const std::string &name)
{
	const std::string text = proc_file(pid, file);
	const size_t at = text.find("\n" + name + ":");
	return at == std::string::npos ? -1 : std::stol(text.substr(at + name.size() + 2));
}

// Write calls that reached the output (failed ones too, but not those on a closed descriptor).
long writes(pid_t pid)
{
	return counter(pid, "io", "syscw");
}
// Bytes that writes put out.
long written(pid_t pid)
{
	return counter(pid, "io", "wchar");
}
// Every pause blocks once.
long pauses(pid_t pid)
{
	return counter(pid, "status", "voluntary_ctxt_switches");
}

struct Footprint {
	long resident_pages = -1;
	int descriptors = 0;
	bool operator==(const Footprint &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Footprint &f)
{
	return os << f.resident_pages << " resident pages, " << f.descriptors << " descriptors";
}

Footprint footprint(pid_t pid)
{
	Footprint f;
	std::istringstream(proc_file(pid, "statm")) >> f.resident_pages >> f.resident_pages;
	if (DIR *d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
		// readdir_r is deprecated, and the tests run one thread
		// cppcheck-suppress readdirCalled
		while (struct dirent *e = readdir(d))
			f.descriptors += e->d_name[0] != '.';
		closedir(d);
	}
	return f;
}

// Reads the pipe and checks that what comes is the line over and over, never torn.
class LineReader {
public:
	explicit LineReader(Fd fd) : fd_(std::move(fd)) {}
	// Reads until `lines` whole lines have come in all, `chunk` bytes a read,
	// resting `rest` between reads. False if the time ran out first.
	bool read_until(long lines, size_t chunk, std::chrono::microseconds rest, ms limit)
	{
		const auto end = Clock::now() + limit;
		while (bytes_ < size_t(lines) * kLine.size() && Clock::now() < end) {
			check(read_bytes(fd_, chunk, 1s));
			if (rest.count() > 0)
				std::this_thread::sleep_for(rest);
		}
		return bytes_ >= size_t(lines) * kLine.size();
	}
	// Whatever is in the pipe now.
	void drain() { check(read_ready(fd_)); }
	long lines() const { return long(bytes_ / kLine.size()); }
	bool whole() const { return torn_ == 0 && bytes_ % kLine.size() == 0; }
	void close() { fd_.reset(); }

private:
	void check(const std::string &got)
	{
		for (char c : got)
			torn_ += c != kLine[bytes_++ % kLine.size()];
	}

	Fd fd_;
	size_t bytes_ = 0;
	long torn_ = 0;
};

using Soak = Greet;

// A slow reader, then a full pipe that nobody reads, then a reader that reads as fast
// as it can, then no reader at all: one run through all of them.
TEST_F(Soak, SlowReaderFullPipeAndGoneReaderInTurn)
{
	Pipe out;
	fcntl(out.w.get(), F_SETPIPE_SZ, 4096);
	Fd in = open_file("/dev/null", O_RDWR), err = temp_file();
	Child c({{GREET_SOAK}, {}}, {.in = in.get(), .out = out.w.get(), .err = err.get()});
	out.w.reset();
	LineReader reader(std::move(out.r));

	ASSERT_TRUE(reader.read_until(1000, kChunk, {}, 30s));
	const Footprint early = footprint(c.pid());

	// Slower than the program writes, so that it is held by the pipe again and again.
	ASSERT_TRUE(reader.read_until(30000, 5 * kLine.size(), 1ms, 120s));

	// Nobody reads: the program is held in its write, making no cycles.
	std::this_thread::sleep_for(300ms);
	const long held_at = written(c.pid());
	std::this_thread::sleep_for(700ms);
	EXPECT_EQ(syscall_of(c.pid()), SYS_write);
	EXPECT_EQ(written(c.pid()), held_at) << "wrote into a full pipe";

	ASSERT_TRUE(reader.read_until(80000, kChunk, {}, 120s));
	EXPECT_TRUE(reader.whole()) << "a torn line";

	// Stop the program, read what is left, and every byte it wrote has come, in whole lines.
	c.signal(SIGSTOP);
	std::this_thread::sleep_for(50ms);
	reader.drain();
	EXPECT_TRUE(reader.whole());
	EXPECT_EQ(reader.lines() * long(kLine.size()), written(c.pid()));
	reader.close();
	c.signal(SIGCONT);

	// No reader: every write fails, and the cycles go on at the same pace.
	const long more = kCycles - reader.lines();
	const long gone_at = writes(c.pid());
	EXPECT_TRUE(wait_until(
		120s, [&] { return writes(c.pid()) >= gone_at + more; }, 20ms))
		<< writes(c.pid()) - gone_at << " failed writes of " << more;
	ASSERT_TRUE(c.running());
	EXPECT_EQ(footprint(c.pid()), early);
	EXPECT_EQ(contents(err), "");
}

TEST_F(Soak, ClosedStandardOutput)
{
	Fd in = open_file("/dev/null", O_RDWR), err = temp_file();
	Child c({{GREET_SOAK}, {}}, {.in = in.get(), .err = err.get()});

	const auto cycles = [&] { return pauses(c.pid()); };
	ASSERT_TRUE(wait_until(
		30s, [&] { return cycles() >= 1000; }, 20ms))
		<< cycles();
	const Footprint early = footprint(c.pid());
	EXPECT_TRUE(wait_until(
		120s, [&] { return cycles() >= kCycles; }, 20ms))
		<< cycles();
	ASSERT_TRUE(c.running());
	EXPECT_EQ(footprint(c.pid()), early);
	EXPECT_EQ(contents(err), "");
}

// memcheck watches every cycle; the program never exits, so its summary is read after
// it is stopped.
TEST_F(Soak, MemcheckFindsNoError)
{
	Pipe out;
	Fd in = open_file("/dev/null", O_RDWR), log = temp_file();
	Child c({{GREET_MEMCHECK}, {}}, {.in = in.get(),
					 .out = out.w.get(),
					 .err = log.get(),
					 .prefix = {GREET_VALGRIND, "--tool=memcheck"}});
	out.w.reset();
	LineReader reader(std::move(out.r));

	EXPECT_TRUE(reader.read_until(kCycles, kChunk, {}, 300s));
	EXPECT_TRUE(reader.whole());
	c.signal(SIGTERM);
	ASSERT_NE(c.wait_exit(30s), -1);
	EXPECT_NE(contents(log).find("ERROR SUMMARY: 0 errors"), std::string::npos)
		<< contents(log);
}

} // namespace
