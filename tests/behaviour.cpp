// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// What a pipe, a file or a signal sender sees of greet (1000 s pause) and
// greet-quick (the same source with a short pause), for the target that this run's
// environment names.

#include "child.h"
#include "trace.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {

// Lines are timed by the kernel's stamps of their writes (Stamped), which are of the wall
// clock. It runs with the monotonic clock that a Linux pause is measured on; Wine's
// counter runs on the raw one, which NTP's corrections of the rate (0.05% at most) move
// apart from it by well under this over a pause of greet-quick.
constexpr ms kSlew = 1ms;
// How much later than its pause a line may come: the program's own wake-up, which the
// kernel stamps too, not this reader's.
constexpr ms kLate = 500ms;

// Cases of one platform only: job control, terminals and launchers of POSIX's.
using Linux = Greet;

Fd dev_null()
{
	return open_file("/dev/null", O_RDWR);
}

// Starts a program with its output on out, which is then closed here, and its input
// and errors on /dev/null unless the launch says otherwise.
Child start(const std::string &name, Fd &out, Launch l = {})
{
	Fd null = dev_null();
	l.out = out.get();
	l.in = l.in < 0 ? null.get() : l.in;
	l.err = l.err < 0 ? null.get() : l.err;
	Child c(program(name), l);
	out.reset();
	return c;
}

Child start(const std::string &name, Pipe &out, Launch l = {})
{
	return start(name, out.w, std::move(l));
}

struct Terminal {
	Fd master, tty;
};

Terminal terminal()
{
	Terminal t{Fd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)), {}};
	if (t.master.get() < 0 || grantpt(t.master.get()) != 0 || unlockpt(t.master.get()) != 0)
		throw std::runtime_error("posix_openpt");
	t.tty = open_file(ptsname(t.master.get()), O_RDWR | O_NOCTTY);
	return t;
}

struct Timed {
	std::string bytes;
	Clock::time_point at;
};

Timed next_line(const Fd &out, ms limit)
{
	std::string got = read_bytes(out, kLine.size(), limit);
	return {got, Clock::now()};
}

// What the program asks of the system before its first write of the line: nothing
// that waits or reads (on Windows, nothing but the counter and the handle that the
// write and the pause need). Returns the first write, or the end if there is none.
std::vector<Step>::const_iterator expect_nothing_waits_first(const std::vector<Step> &steps)
{
	const std::regex waits_or_reads(
		R"(^(clock_nanosleep|nanosleep|poll|ppoll|select|pselect6|pause|futex|read|readv|pread64|preadv2?|open|openat2?|creat)\()");
	auto step = steps.begin();
	for (; step != steps.end() && step->kind != Step::Write; ++step)
		EXPECT_TRUE(windows_run() ? step->kind == Step::Clock
					  : !std::regex_search(step->call, waits_or_reads))
			<< "before the first line: " << step->call;
	EXPECT_NE(step, steps.end()) << "no write of the line";
	return step;
}

TEST_F(Greet, FirstLineComesAtOnceAndAlone)
{
	Pipe out, err;
	Fd in = dev_null();
	Child c(program("greet"), {.in = in.get(), .out = out.w.get(), .err = err.w.get()});
	out.w.reset();
	err.w.reset();

	// The start's limit only bounds the wait: how soon the line comes follows the
	// machine's load, and what could delay it, a wait before the write, is for the
	// trace to show (Traced.*, where the program can be traced).
	EXPECT_EQ(read_bytes(out.r, kLine.size(), start_limit()), kLine);
	EXPECT_TRUE(stays_silent(out.r, 1s)) << "a second line long before the pause is over";
	EXPECT_TRUE(c.running());
	EXPECT_EQ(read_ready(err.r), "");
}

TEST_F(Greet, FileHoldsThreeWholeLinesAfterTwoPauses)
{
	Fd file = temp_file(), in = dev_null(), err = temp_file();
	Child c(program("greet-quick"), {.in = in.get(), .out = file.get(), .err = err.get()});

	wait_until(start_limit() + 3 * kPause,
		   [&] { return contents(file).size() >= 3 * kLine.size(); });
	std::this_thread::sleep_for(kPause / 2);
	c.signal(SIGKILL);
	c.wait_exit(5s);

	EXPECT_EQ(contents(file), kLine + kLine + kLine);
	EXPECT_EQ(contents(err), "");
}

// Six lines of greet-quick, each written a pause after the one before it, as the kernel
// stamps the writes: not early, and not much late. The wait for each is only a bound.
void expect_lines_a_pause_apart(const Fd &out)
{
	StampedLine prev = stamped_line(out, start_limit());
	ASSERT_EQ(prev.bytes, kLine);
	for (int i = 0; i < 5; i++) {
		SCOPED_TRACE("line " + std::to_string(i + 2));
		StampedLine line = stamped_line(out, kPause + kLate + 5s);
		ASSERT_EQ(line.bytes, kLine);
		EXPECT_GE(line.at - prev.at, kPause - kSlew) << "early";
		EXPECT_LT(line.at - prev.at, kPause + kLate) << "late";
		prev = line;
	}
}

TEST_F(Greet, LinesStartAPauseApart)
{
	Stamped out;
	Child c = start("greet-quick", out.w);
	expect_lines_a_pause_apart(out.r);
}

// A monotonic clock far from zero: past 2^31 seconds its count no longer fits a signed
// 32-bit number, past 2^32 an unsigned one, which is what a 32-bit time_t or a pause
// reckoned in 32-bit seconds would meet. A machine gets there only after 68 or 136
// years of uptime, but a container in a time namespace may start there. The namespace
// is unshare's (util-linux), which execs the program, or qemu running it, inside it.
struct ClockOffset {
	const char *name;
	long long seconds;
};

using LinuxTimeNamespace = GreetWith<ClockOffset>;

TEST_P(LinuxTimeNamespace, LinesStayAPauseApart)
{
	const std::string offset = std::to_string(GetParam().seconds);
	Launch l{.prefix = {GREET_UNSHARE, "--time", "--monotonic", offset, "--boottime", offset}};
	// Outside root a time namespace needs a user namespace that maps this user to root.
	if (geteuid() != 0)
		l.prefix.insert(l.prefix.begin() + 1, {"--user", "--map-root-user"});
	Stamped out;
	Child c = start("greet-quick", out.w, l);

	ASSERT_TRUE(c.wait_started("greet-quick", start_limit()));
	// unshare has execed the program by now, so its namespace is the one it runs in.
	const std::regex moved("(^|\n)monotonic +" + offset + " +0\n");
	ASSERT_TRUE(std::regex_search(proc_file(c.pid(), "timens_offsets"), moved))
		<< proc_file(c.pid(), "timens_offsets");
	expect_lines_a_pause_apart(out.r);
}

INSTANTIATE_TEST_SUITE_P(Offsets, LinuxTimeNamespace,
			 testing::Values(ClockOffset{"monotonic_past_2_pow_31_s", 1LL << 31},
					 ClockOffset{"monotonic_past_2_pow_32_s", 1LL << 32}),
			 [](const auto &i) { return std::string(i.param.name); });

// Stopped and continued in the middle of a pause, the pause neither ends at the continue
// nor starts over: the time it was stopped counts as paused. The lines are timed by the
// kernel's stamps of their writes, the stop and the continue by this reader's clock (the
// same wall clock) just after and just before each is sent. A pause that ended at the
// continue would end less than a pause after the line; one that started over at the
// continue, or left the time stopped out, would end at least that time after the pause,
// which leaves the program half a pause to wake up in. Where this reader was held up
// until the pause was nearly over, the continue cannot tell an early end: the next pause
// is tried instead.
TEST_F(Linux, StopAndContinueInAPauseKeepsItsEnd)
{
	Stamped out;
	Child c = start("greet-quick", out.w);

	StampedLine first = stamped_line(out.r, start_limit());
	ASSERT_EQ(first.bytes, kLine);
	for (int tries = 0; tries < 5; tries++) {
		std::this_thread::sleep_for(kPause / 8);
		c.signal(SIGSTOP);
		const auto stopped = Wall::now();
		std::this_thread::sleep_for(kPause / 2);
		const auto continuing = Wall::now();
		c.signal(SIGCONT);
		const auto continued = Wall::now();
		StampedLine second = stamped_line(out.r, kPause + kLate + 5s);
		ASSERT_EQ(second.bytes, kLine);
		if (continued - first.at < kPause - kSlew) {
			EXPECT_GE(second.at - first.at, kPause - kSlew) << "the pause ended early";
			EXPECT_LT(second.at - first.at, kPause + (continuing - stopped))
				<< "the pause started over";
			return;
		}
		first = second;
	}
	FAIL() << "in five pauses, no continue came before the pause was over";
}

// On a terminal in raw mode, which translates nothing, the bytes are exactly the line.
TEST_F(Linux, TerminalGetsTheLineAsItIs)
{
	Terminal t = terminal();
	Fd &master = t.master, &tty = t.tty;
	struct termios raw;
	ASSERT_EQ(tcgetattr(tty.get(), &raw), 0);
	cfmakeraw(&raw);
	ASSERT_EQ(tcsetattr(tty.get(), TCSANOW, &raw), 0);
	Fd in = dev_null(), err = dev_null();
	Child c(program("greet"), {.in = in.get(), .out = tty.get(), .err = err.get()});

	EXPECT_EQ(read_bytes(master, kLine.size(), start_limit()), kLine);
	EXPECT_TRUE(stays_silent(master, 1s));
}

// Where a write fails, the line is dropped and the program goes on as before. Each
// sink is one a parent can give, and each fails the write in its own way.
struct Opened {
	Fd out, reader;
};

struct Sink {
	const char *name;
	std::function<Opened()> open;
	long file_size_limit = -1; // set on the program before it starts
	std::string inject = "";   // a fault strace makes the program's write return
	std::string first = "";    // what the sink must have got first, the rest whole lines
};

Fd checked(int fd, const char *what)
{
	if (fd < 0)
		throw std::runtime_error(what);
	return Fd(fd);
}

Opened socket_peer_gone()
{
	int fds[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
		throw std::runtime_error("socketpair");
	close(fds[1]);
	return {Fd(fds[0])};
}

Opened sealed_memfd()
{
	Fd f = checked(memfd_create("greet-test", MFD_CLOEXEC | MFD_ALLOW_SEALING), "memfd_create");
	if (fcntl(f.get(), F_ADD_SEALS, F_SEAL_WRITE) != 0)
		throw std::runtime_error("F_ADD_SEALS");
	return {std::move(f)};
}

Opened pipe_with_reader()
{
	Pipe p;
	return {std::move(p.w), std::move(p.r)};
}

// The first four give WriteFile a failure of its own under Wine too (an invalid handle,
// access denied, a full disk, a broken pipe); the rest are Linux's alone, where Wine would
// only show how it maps a Linux descriptor onto one of those.
const Sink kFailingSinks[] = {
	{"closed", [] { return Opened{}; }},                                      // EBADF
	{"read_only", [] { return Opened{open_file("/dev/null", O_RDONLY)}; }},   // EBADF
	{"full_device", [] { return Opened{open_file("/dev/full", O_WRONLY)}; }}, // ENOSPC
	{"reader_gone", [] { return Opened{std::move(Pipe().w)}; }},              // EPIPE, SIGPIPE
	{"linux_socket_peer_gone", socket_peer_gone},                             // EPIPE, SIGPIPE
	{"linux_unconnected_datagram_socket",                                     // EDESTADDRREQ
	 [] { return Opened{checked(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0), "socket")}; }},
	{"linux_terminal_hung_up", [] { return Opened{std::move(terminal().tty)}; }}, // EIO
	{"linux_eventfd",
	 [] { return Opened{checked(eventfd(0, EFD_CLOEXEC), "eventfd")}; }}, // EINVAL
	{"linux_sealed_memfd", sealed_memfd},                                 // EPERM
	// EFBIG, SIGXFSZ. Wine itself is ended by the signal, before the program runs: a file
	// size limit is a POSIX process's.
	{"linux_file_size_limit_0", [] { return Opened{temp_file()}; }, 0},
};

std::string sink_name(const testing::TestParamInfo<Sink> &i)
{
	return i.param.name;
}

// The command that runs the program under the sink's limit, if it has one.
std::vector<std::string> wrapper(const Sink &s)
{
	if (s.file_size_limit < 0)
		return {};
	return {GREET_PRLIMIT, "--fsize=" + std::to_string(s.file_size_limit)};
}

using FailedWrite = GreetWith<Sink>;

TEST_P(FailedWrite, KeepsRunningQuietlyAndIdle)
{
	for (const char *name : {"greet", "greet-quick"}) {
		SCOPED_TRACE(name);
		Opened sink = GetParam().open();
		Fd in = dev_null();
		Pipe err;
		Child c(program(name), {.in = in.get(),
					.out = sink.out.get(),
					.err = err.w.get(),
					.prefix = wrapper(GetParam())});
		err.w.reset();

		ASSERT_TRUE(c.wait_started(name, start_limit()));
		// greet's next write is 1000 s away: its thread does not run at all. Each of
		// greet-quick's cycles runs it: that they are a write and a pause alone is for
		// the trace to say (TracedSink).
		if (std::string(name) == "greet")
			EXPECT_TRUE(stays_idle(c.pid(), 5 * kPause));
		else
			std::this_thread::sleep_for(5 * kPause);
		ASSERT_TRUE(c.running());
		EXPECT_EQ(read_ready(err.r), "");
	}
}

INSTANTIATE_TEST_SUITE_P(Sinks, FailedWrite, testing::ValuesIn(kFailingSinks), sink_name);

// What the program asks of the system: nothing that waits before the first write
// of the line; then after each write the sleeps of one whole pause, and nothing else
// (on Linux exactly one monotonic sleep, on Windows Sleeps that the performance
// counter adds up to a pause), whatever became of the write; and nothing is read.
struct Cycles {
	size_t whole = 0;                // writes followed by a whole pause and the next write
	std::chrono::nanoseconds last{}; // asked for after the last write
	bool woke_after_last = false;    // a sleep after the last write returned
};

Cycles cycles(const std::vector<Step> &steps, std::chrono::nanoseconds pause)
{
	const bool exact = !windows_run();
	Cycles c;
	auto step = expect_nothing_waits_first(steps);
	while (step != steps.end()) {
		std::chrono::nanoseconds asked{};
		int sleeps = 0;
		bool woke = false;
		for (++step; step != steps.end() && step->kind != Step::Write; ++step) {
			if (step->kind == Step::Rest) {
				EXPECT_EQ(sleeps, 0) << "the rest of line " << c.whole + 1
						     << " after its pause: " << step->call;
				continue;
			}
			EXPECT_TRUE(step->kind == Step::Sleep || step->kind == Step::Clock)
				<< "after write " << c.whole + 1 << ": " << step->call;
			if (step->kind == Step::Sleep) {
				asked += step->asked;
				sleeps++;
				woke = step->returned;
			}
		}
		if (step == steps.end()) {
			c.last = asked;
			c.woke_after_last = woke;
			break;
		}
		c.whole++;
		EXPECT_GE(asked, pause) << "pause " << c.whole << " too short";
		if (exact)
			EXPECT_TRUE(sleeps == 1 && asked == pause)
				<< "pause " << c.whole << ": " << sleeps << " sleeps of "
				<< asked.count() << " ns";
		else
			EXPECT_LT(asked, pause + 100ms) << "pause " << c.whole << " too long";
	}
	return c;
}

using Traced = Greet;

TEST_F(Traced, ShippedProgramWritesTheLineThenSleeps1000Seconds)
{
	Pipe out;
	const auto steps = trace("greet", out.w, 1, windows_run() ? 3s : 1s, start_limit());
	EXPECT_EQ(read_ready(out.r), kLine);
	const Cycles c = cycles(steps, 1000s);
	EXPECT_EQ(c.whole, 0u) << "more than one line";
	// The whole pause, asked for at once: Windows asks for the milliseconds that the
	// counter says are left, rounded up, which is 1000 s or a millisecond more.
	const std::chrono::milliseconds whole = 1000s, more = whole + (windows_run() ? 1ms : 0ms);
	EXPECT_GE(c.last, whole);
	EXPECT_LE(c.last, more);
	EXPECT_FALSE(c.woke_after_last);
}

class TracedSink : public Traced, public testing::WithParamInterface<Sink> {};

// What came is the sink's first bytes, then whole lines.
testing::AssertionResult first_then_whole_lines(const std::string &got, const std::string &first)
{
	bool whole = got.rfind(first, 0) == 0 && (got.size() - first.size()) % kLine.size() == 0;
	for (size_t at = first.size(); whole && at < got.size(); at += kLine.size())
		whole = got.compare(at, kLine.size(), kLine) == 0;
	if (whole)
		return testing::AssertionSuccess();
	return testing::AssertionFailure()
	       << "got \"" << got << "\", not \"" << first << "\" and whole lines";
}

TEST_P(TracedSink, EveryCycleIsOneWriteAndOneFullPause)
{
	const Sink &sink = GetParam();
	Opened opened = sink.open();
	// Six writes make five whole cycles, however long the machine takes to run them.
	const auto steps = trace("greet-quick", opened.out, 6, 0ms, 6 * kPause + 20s, wrapper(sink),
				 sink.inject);
	EXPECT_GE(cycles(steps, kPause).whole, 5u);
	if (!sink.first.empty()) {
		const std::string got =
			opened.reader.get() >= 0 ? read_ready(opened.reader) : contents(opened.out);
		EXPECT_TRUE(first_then_whole_lines(got, sink.first));
	}
}

// Besides the failing sinks: a pipe that takes every line; a file size limit part-way
// through the third line, which cuts that write short and fails its rest, and every
// later write; and a write cut short, or interrupted, that the rest of the line follows.
// strace makes those two return 5 and EINTR without running them, so the reader gets
// only the rest after 5 bytes, and the whole line from the write tried again.
const Sink kTracedSinks[] = {
	{"pipe", pipe_with_reader, -1, "", kLine},
	{"linux_file_size_limit_mid_line", [] { return Opened{temp_file()}; }, 30, "",
	 kLine + kLine + "Hello."},
	{"linux_injected_short_write", pipe_with_reader, -1, "write:retval=5:when=1",
	 kLine.substr(5)},
	{"linux_injected_interrupted_write", pipe_with_reader, -1, "write:error=EINTR:when=1",
	 kLine},
};

INSTANTIATE_TEST_SUITE_P(Sinks, TracedSink, testing::ValuesIn([] {
				 std::vector<Sink> all(std::begin(kTracedSinks),
						       std::end(kTracedSinks));
				 all.insert(all.end(), std::begin(kFailingSinks),
					    std::end(kFailingSinks));
				 return all;
			 }()),
			 sink_name);

// A full pipe that nobody reads holds the loop in its write; drained, the held
// line arrives whole and at once, and the pause starts only after it.
struct Fullness {
	const char *name;
	bool nonblocking;
};

using FullPipe = GreetWith<Fullness>;

TEST_P(FullPipe, HeldLineArrivesWholeWhenDrainedAndPauseFollows)
{
	for (const char *name : {"greet", "greet-quick"}) {
		SCOPED_TRACE(name);
		Pipe out;
		const size_t filler = fill(out, GetParam().nonblocking);
		Child c = start(name, out);

		ASSERT_TRUE(c.wait_started(name, start_limit()));
		// Holding the line costs nothing: the program waits, it does not retry.
		EXPECT_TRUE(stays_idle(c.pid(), windows_run() ? 1s : 3 * kPause));
		ASSERT_TRUE(c.running());
		// The held write cannot end before the draining starts, and a line cannot be read
		// before it is written: so the next line, read a pause after the draining started,
		// is at least that late whatever holds this reader up.
		const auto drained = Clock::now();
		ASSERT_EQ(read_bytes(out.r, filler, 5s).size(), filler);
		// greet's next chance would be 1000 s away: the line must come from the held write.
		Timed held = next_line(out.r, start_limit());
		EXPECT_EQ(held.bytes, kLine);
		if (std::string(name) == "greet") {
			EXPECT_TRUE(stays_silent(out.r, 1s));
			continue;
		}
		Timed next = next_line(out.r, kPause + kLate + 5s);
		EXPECT_EQ(next.bytes, kLine);
		EXPECT_GE(next.at - drained, kPause) << "the pause did not wait for the write";
	}
}

// While the pipe stays full, the trace shows the program held in its write, or on a
// non-blocking pipe in its wait for room after the write that took nothing, and no call
// after it over a second: it is not woken to try again. (FullPipe judges the same by the
// scheduler's counts, where the program cannot be traced.)
TEST_F(Traced, FullPipeHoldsTheProgramInItsWrite)
{
	for (bool nonblocking : {false, true}) {
		if (nonblocking && windows_run())
			continue; // a Windows pipe in no-wait mode is the driver's
				  // (StartedByWindowsParent)
		SCOPED_TRACE(nonblocking ? "non-blocking" : "blocking");
		Pipe out;
		fill(out, nonblocking);
		const auto steps = trace("greet-quick", out.w, 1, 1s, start_limit());
		auto step = expect_nothing_waits_first(steps);
		ASSERT_NE(step, steps.end());
		if (nonblocking) {
			EXPECT_TRUE(step->returned) << step->call;
			ASSERT_NE(++step, steps.end()) << "no wait for room after the write";
			EXPECT_TRUE(std::regex_search(step->call, std::regex("^p?poll\\(")))
				<< "after the write that took nothing: " << step->call;
		}
		EXPECT_FALSE(step->returned) << "returned while the pipe was full: " << step->call;
		if (++step != steps.end())
			ADD_FAILURE() << "while the pipe was full, " << steps.end() - step
				      << " calls, the first " << step->call;
	}
}

INSTANTIATE_TEST_SUITE_P(Pipes, FullPipe,
			 testing::Values(Fullness{"blocking", false},
					 Fullness{"linux_nonblocking", true}),
			 [](const auto &i) { return std::string(i.param.name); });

// Arguments, standard input and the environment change nothing in the output,
// and standard input is left unread.
struct Given {
	const char *name;
	std::vector<std::string> args;
	std::string input;
	std::vector<std::string> env;
};

using Ignores = GreetWith<Given>;

TEST_P(Ignores, OutputIsTheSameWhateverItIsGiven)
{
	Pipe in;
	Stamped out;
	ASSERT_EQ(write(in.w.get(), GetParam().input.data(), GetParam().input.size()),
		  ssize_t(GetParam().input.size()));
	in.w.reset();
	Child c = start("greet-quick", out.w,
			{.args = GetParam().args, .env = GetParam().env, .in = in.r.get()});

	StampedLine first = stamped_line(out.r, start_limit());
	StampedLine second = stamped_line(out.r, kPause + kLate + 5s);
	EXPECT_EQ(first.bytes + second.bytes, kLine + kLine);
	EXPECT_GE(second.at - first.at, kPause - kSlew);
	int unread = -1;
	ioctl(in.r.get(), FIONREAD, &unread);
	EXPECT_EQ(unread, int(GetParam().input.size()));
}

INSTANTIATE_TEST_SUITE_P(
	Inputs, Ignores,
	testing::Values(
		Given{"nothing", {}, "", {}},
		Given{"arguments", {"--help", "-n", "5", "/etc/passwd", ""}, "", {}},
		Given{"input", {}, "quit\nHello?\n", {}},
		Given{"environment", {}, "", {"GREET_PAUSE=1", "LC_ALL=C.UTF-8", "TZ=Asia/Tokyo"}}),
	[](const auto &i) { return std::string(i.param.name); });

// Stopped from outside, wherever the loop stands (in its pause, or in a write held by
// a full pipe), it ends by the signal's default.
struct Signal {
	const char *name;
	int number;
};

const Signal kStops[] = {{"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};

using Stopped = GreetWith<std::tuple<Signal, bool>>;

TEST_P(Stopped, EndsByTheSignalsDefault)
{
	const auto [sig, in_write] = GetParam();
	Pipe out;
	if (in_write)
		fill(out, false);
	Child c = start("greet", out);

	if (in_write) {
		ASSERT_TRUE(c.wait_started("greet", start_limit()));
		// Under Wine the write waits in the server, where it cannot be seen from here;
		// the Windows driver's cases see it held.
		if (!windows_run()) {
			ASSERT_TRUE(wait_until(start_limit(), [&] {
				return blocked_in_write(c.pid());
			})) << "not held in its write";
		}
		std::this_thread::sleep_for(windows_run() ? 1s : 50ms);
	} else {
		ASSERT_EQ(read_bytes(out.r, kLine.size(), start_limit()), kLine);
		std::this_thread::sleep_for(50ms);
	}
	ASSERT_TRUE(c.running());
	c.signal(sig.number);
	const int status = c.wait_exit(10s);
	ASSERT_NE(status, -1) << "still running";
	if (!windows_run()) {
		EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
		EXPECT_EQ(WTERMSIG(status), sig.number);
	}
}

INSTANTIATE_TEST_SUITE_P(Signals, Stopped,
			 testing::Combine(testing::ValuesIn(kStops), testing::Bool()),
			 [](const auto &i) {
				 return std::string(std::get<0>(i.param).name) +
					(std::get<1>(i.param) ? "_writing" : "_pausing");
			 });

// Started by a Windows parent in a console (the test driver, run on a terminal so
// that Wine gives it one), as a Windows user or service would start it.
// What the driver reports of a process that a console event ("ctrl-c", "ctrl-break")
// ended: Windows ends it with STATUS_CONTROL_C_EXIT. A runner that gives another code
// says so in its row of the table, which the run passes on as GREET_EXIT_CTRL_C and
// GREET_EXIT_CTRL_BREAK.
std::string ended_by(std::string event)
{
	std::transform(event.begin(), event.end(), event.begin(),
		       [](char c) { return c == '-' ? '_' : char(std::toupper(c)); });
	const char *code = getenv(("GREET_EXIT_" + event).c_str());
	return std::string("exit ") + (code ? code : "c000013a");
}

struct Parent {
	const char *name;
	const char *program;
	std::string expect; // what the driver reports at the end, as a pattern; none: ended
	// Whether the driver reports "started" (where the program is to wait), and whether
	// the program's thread then stays without running, measured for a second.
	bool started = false, idle = false;
	// Whether the program's waits are judged by its trace instead, where they run its
	// thread: each WriteFile that a full no-wait pipe lets take nothing is followed by a
	// Sleep before the next, with no other call, however long the machine takes.
	bool traced = false;
};

using StartedByWindowsParent = GreetWith<Parent>;

TEST_P(StartedByWindowsParent, BehavesAsOnWindows)
{
	std::string driven = GetParam().name;
	std::replace(driven.begin(), driven.end(), '_', '-');
	const std::string exe = std::string(GetParam().program) + ".exe";
	Terminal t = terminal();
	Pipe report;
	Program driver = program("greet-driver");
	// -all first: with any other setting, Wine's loader says on standard error, the
	// report's, what it takes to be missing (wine32, under the ARM64 row's Wine)
	if (GetParam().traced)
		std::replace(driver.env.begin(), driver.env.end(), std::string("WINEDEBUG=-all"),
			     std::string("WINEDEBUG=-all,+pid,+loaddll,+relay"));
	driver.argv.push_back(driven);
	driver.argv.push_back("Z:" + windows_dir() + "/" + exe);
	// The program inherits the driver's environment: the mark tells its process from
	// those of the cases that run beside this one.
	const std::string mark = "GREET_DRIVEN=" + std::to_string(getpid());
	Child c(driver,
		{.env = {mark}, .in = t.tty.get(), .out = t.tty.get(), .err = report.w.get()});
	report.w.reset();
	t.tty.reset();

	std::string got, relay;
	// The driver's reports, less the lines of Wine's trace, which are kept apart: those
	// of its threads, "0104:0108:Call ...", and those that come without that prefix, as
	// its relay of a window procedure may ("Call window proc ...", "Ret  window proc
	// ..."). No report starts with either.
	const std::regex traced_line("^([0-9a-f]+:[0-9a-f]+:|(Call|Ret) )");
	auto next_report = [&] {
		std::string line;
		wait_until(start_limit(), [&] {
			got += read_ready(report.r);
			(void)read_ready(t.master); // Wine's console drawing, of no interest here
			for (size_t end; (end = got.find('\n')) != std::string::npos;) {
				line = got.substr(0, end);
				got.erase(0, end + 1);
				if (!std::regex_search(line, traced_line))
					return true;
				relay += line + "\n";
			}
			line.clear();
			return false;
		});
		return line;
	};
	if (GetParam().started) {
		ASSERT_EQ(next_report(), "started");
	}
	if (GetParam().idle) {
		const pid_t pid = process_with(mark, exe, 1s);
		ASSERT_GT(pid, 0) << "no process of " << exe;
		// within the driver's five seconds, while the line is still held
		EXPECT_TRUE(stays_idle(pid, 1s, 2s));
	}
	const std::string expect = GetParam().expect.empty()
					   ? ended_by(driven.substr(0, driven.rfind('-')))
					   : GetParam().expect;
	const std::string last = next_report();
	EXPECT_TRUE(std::regex_match(last, std::regex(expect))) << last;
	if (GetParam().traced) {
		size_t writes = 0, at_once = 0;
		bool slept = true;
		for (const Step &s : relay_steps(relay, exe)) {
			if (s.kind == Step::Write) {
				at_once += slept ? 0 : 1;
				slept = false;
				writes++;
			} else if (s.kind == Step::Sleep) {
				slept = s.asked.count() > 0;
			} else {
				EXPECT_EQ(s.kind, Step::Clock) << s.call;
			}
		}
		EXPECT_EQ(at_once, 0u)
			<< "of " << writes << " writes, tried again with no Sleep since";
		EXPECT_GE(writes, 2u) << "the first write, which took nothing, was not tried again";
	}
}

INSTANTIATE_TEST_SUITE_P(
	Cases, StartedByWindowsParent,
	testing::Values(Parent{"ctrl_c_pausing", "greet"}, Parent{"ctrl_c_writing", "greet"},
			Parent{"ctrl_break_pausing", "greet"},
			Parent{"ctrl_break_writing", "greet"},
			// The whole line, from the held write: greet's next is 1000 s away. A
			// no-wait pipe takes nothing from a write and reports success: the
			// program waits for room in short sleeps, which run its thread, so its
			// trace is judged instead of its idleness.
			Parent{"nowait", "greet", "held 12", true, false, true},
			Parent{"no_handles", "greet", "running", true, true},
			// handles whose every write fails: the program goes on, quiet and idle,
			// its next write 1000 s away (greet-quick's writes that fail again and
			// again are the traced cases' to judge)
			Parent{"read_only_file", "greet", "running", true, true},
			Parent{"pipe_reader_gone", "greet", "running", true, true},
			Parent{"invalid_handle", "greet", "running", true, true}),
	[](const auto &i) { return std::string(i.param.name); });

TEST_F(Linux, SignalIgnoredByTheLauncherStaysIgnored)
{
	Pipe out;
	Child c = start("greet", out, {.ignored = {SIGHUP}});
	ASSERT_EQ(read_bytes(out.r, kLine.size(), start_limit()), kLine);
	c.signal(SIGHUP);
	EXPECT_EQ(c.wait_exit(1s), -1) << "SIGHUP ended it although its launcher ignores it";
}

} // namespace
