// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// greet.exe's own code against faults and clocks that a real Windows gives only by
// chance: greet-on-stand-in.exe (greet's object file, linked against
// kernel32-stand-in.dll; see tests/stand-in.cpp) under the row's Wine, with the
// stand-in told by GREET_STAND_IN how to answer. Its counter moves only as its Sleep
// says, so the shipped pause of 1000 seconds passes in a moment, and the stand-in ends
// the process once the counter has moved 3500 seconds: four lines' worth.

#include "child.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>

namespace {

constexpr int64_t kPauseS = 1000;

struct Write {
	int64_t handle, asked, done;
	bool ok;
	long error;
	int64_t start, end; // the counter when it began and ended
};

struct Wait {
	int64_t ms, after; // asked, and the counter when it returned
};

// One line's writes, the short waits between them, and the pause after it.
struct Line {
	std::vector<Write> writes;
	std::vector<Wait> short_waits;
	std::vector<Wait> pause;
	bool whole = false, dropped = false;
	int64_t ended = -1; // the counter when its last write returned
	int64_t next = -1;  // when the next line's first write began; -1: none came
};

struct Calls {
	std::string out, log;
	int status = -1;
	int64_t hz = 0;
	std::vector<Line> lines;
	std::vector<std::string> faults; // what broke the order of the calls
};

// One start of greet-on-stand-in.exe with the setting, until the stand-in ends it: its
// output, and the stand-in's log.
Calls start(const std::string &setting)
{
	Pipe out, err;
	Fd in = open_file("/dev/null", O_RDWR);
	Child c(program("greet-on-stand-in"), {.env = {"GREET_STAND_IN=" + setting},
					       .in = in.get(),
					       .out = out.w.get(),
					       .err = err.w.get()});
	out.w.reset();
	err.w.reset();
	Calls r;
	// both pipes read as they fill, so that the stand-in's log never holds the program
	wait_until(start_limit(), [&] {
		r.out += read_ready(out.r);
		r.log += read_ready(err.r);
		return !c.running();
	});
	r.status = c.wait_exit(1s);
	r.out += read_ready(out.r);
	r.log += read_ready(err.r);
	return r;
}

// Runs greet-on-stand-in.exe with the setting, and reads the stand-in's log: the
// lines, and what broke the order of the calls.
Calls run(const std::string &setting)
{
	// Now and then Wine ends at once, with exit code 1, before the program has run
	// (the log has not a single line of the stand-in's): that start is tried again.
	Calls r;
	for (int tries = 0; tries < 3; tries++) {
		r = start(setting);
		if (r.log.rfind("H ", 0) == 0 || r.log.find("\nH ") != std::string::npos ||
		    !(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1))
			break;
	}

	// Wine may say things of its own on standard error: only the stand-in's lines count.
	std::istringstream lines(r.log);
	Line *line = nullptr;
	int64_t rest = 0;
	bool zero = false; // the last write took nothing: a short wait must come first
	auto fault = [&](const std::string &what) {
		r.faults.push_back("line " + std::to_string(r.lines.size()) + ": " + what);
	};
	for (std::string text; std::getline(lines, text);) {
		std::istringstream words(text);
		std::string kind;
		words >> kind;
		if (kind == "F") {
			words >> r.hz;
		} else if (kind == "W") {
			Write w{};
			std::string answer;
			words >> w.handle >> w.asked >> w.done >> answer >> w.start >> w.end;
			w.ok = answer == "ok";
			w.error = w.ok ? 0 : std::stol(answer.substr(1));
			if (!line || line->whole || line->dropped) {
				if (line)
					line->next = w.start;
				r.lines.emplace_back();
				line = &r.lines.back();
				rest = int64_t(kLine.size());
				zero = false;
			}
			if (zero)
				fault("written again after a write that took nothing, with no "
				      "wait");
			if (w.asked != rest)
				fault("a write of " + std::to_string(w.asked) + " bytes where " +
				      std::to_string(rest) + " of the line were left");
			line->writes.push_back(w);
			zero = w.ok && w.done == 0;
			if (!w.ok) {
				line->dropped = true;
				line->ended = w.end;
			} else if ((rest -= w.done) <= 0) {
				line->whole = true;
				line->ended = w.end;
			}
		} else if (kind == "S") {
			Wait s{};
			words >> s.ms >> s.after;
			if (!line)
				fault("a sleep before the first write");
			else if (line->whole || line->dropped)
				line->pause.push_back(s);
			else if (zero)
				line->short_waits.push_back(s);
			else
				fault("a sleep of " + std::to_string(s.ms) +
				      " ms in the middle of the line, after a write that took "
				      "bytes");
			zero = false;
		}
	}
	return r;
}

std::string lines_of(size_t n)
{
	std::string s;
	for (size_t i = 0; i < n; i++)
		s += kLine;
	return s;
}

// What every run must show: the stand-in ended it at its time limit (exit code 42; 43
// is a program that kept calling it without letting its clock move); the calls came in
// the order of whole lines; the output is the whole lines, each once, in order; and
// every pause but the last, which the stand-in cut, lasted from the end of the line's
// last write 1000 s, at most `late` more, in at most `sleeps` Sleep calls.
void expect_run(const Calls &r, ms late = 5ms, size_t sleeps = 2)
{
	ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 42)
		<< "status " << r.status << "; the stand-in's log:\n"
		<< r.log;
	EXPECT_TRUE(r.faults.empty()) << testing::PrintToString(r.faults) << "\n" << r.log;
	ASSERT_GT(r.hz, 0) << "the frequency was never asked";
	ASSERT_GE(r.lines.size(), 4u) << r.log;
	const size_t whole = size_t(std::count_if(r.lines.begin(), r.lines.end(),
						  [](const Line &l) { return l.whole; }));
	EXPECT_EQ(r.out, lines_of(whole));
	for (size_t i = 0; i < r.lines.size(); i++) {
		const Line &l = r.lines[i];
		SCOPED_TRACE("line " + std::to_string(i + 1));
		EXPECT_TRUE(l.whole || l.dropped) << "the stand-in ended it during a line";
		ASSERT_FALSE(l.pause.empty()) << "no sleep after the line:\n" << r.log;
		if (l.next < 0)
			continue; // the last pause, which the stand-in cut
		const int64_t gap = l.next - l.ended, pause = kPauseS * r.hz;
		EXPECT_GE(gap, pause)
			<< "the next line began " << double(pause - gap) / double(r.hz)
			<< " s before the pause was over";
		EXPECT_LE(gap, pause + late.count() * r.hz / 1000)
			<< "the next line began " << double(gap - pause) / double(r.hz)
			<< " s after the pause was over";
		EXPECT_LE(l.pause.size(), sleeps) << "a pause of " << l.pause.size() << " sleeps";
	}
}

// How many whole lines the run has.
size_t whole_lines(const Calls &r)
{
	return size_t(std::count_if(r.lines.begin(), r.lines.end(),
				    [](const Line &l) { return l.whole; }));
}

// A write that succeeds with fewer bytes than asked, once or every time: the rest
// follows at once from where it stopped, and the line arrives whole.
struct CutShort {
	int length;
	bool every;
};

std::string name_of(const CutShort &c)
{
	return std::to_string(c.length) + "_bytes_" + (c.every ? "every_time" : "once");
}

void PrintTo(const CutShort &c, std::ostream *os)
{
	*os << name_of(c);
}

using WindowsCutShortWrite = GreetWith<CutShort>;

TEST_P(WindowsCutShortWrite, LineArrivesWholeThenThePause)
{
	const auto [length, every] = GetParam();
	const Calls r = run((every ? "every=" : "write=") + std::to_string(length));
	expect_run(r);
	EXPECT_EQ(whole_lines(r), r.lines.size()) << "a line was dropped";
	const size_t cut = size_t((12 + length - 1) / length); // writes of a line cut every time
	for (size_t i = 0; i < r.lines.size(); i++) {
		SCOPED_TRACE("line " + std::to_string(i + 1));
		EXPECT_EQ(r.lines[i].writes.size(), every ? cut : i == 0 ? 2u : 1u);
		EXPECT_TRUE(r.lines[i].short_waits.empty());
	}
}

INSTANTIATE_TEST_SUITE_P(Lengths, WindowsCutShortWrite, testing::ValuesIn([] {
				 std::vector<CutShort> all;
				 for (bool every : {false, true})
					 for (int length = 1; length < 12; length++)
						 all.push_back({length, every});
				 return all;
			 }()),
			 [](const testing::TestParamInfo<CutShort> &i) {
				 return name_of(i.param);
			 });

// A write that succeeds with nothing written, k times in a row, as a full pipe in
// no-wait mode answers: each is followed by one short Sleep and the same write again,
// and the line arrives whole after them.
using WindowsWriteTakesNothing = GreetWith<int>;

TEST_P(WindowsWriteTakesNothing, LineWaitsInShortSleepsAndArrivesWhole)
{
	const int k = GetParam();
	std::string answers = "write=0";
	for (int i = 1; i < k; i++)
		answers += ",0";
	const Calls r = run(answers);
	expect_run(r);
	EXPECT_EQ(whole_lines(r), r.lines.size()) << "a line was dropped";
	const Line &first = r.lines.front();
	EXPECT_EQ(first.writes.size(), size_t(k) + 1);
	ASSERT_EQ(first.short_waits.size(), size_t(k));
	for (const Wait &w : first.short_waits)
		EXPECT_EQ(w.ms, 20) << "not the program's short wait of 20 ms";
	for (size_t i = 1; i < r.lines.size(); i++)
		EXPECT_TRUE(r.lines[i].short_waits.empty()) << "line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Times, WindowsWriteTakesNothing, testing::Values(1, 2, 10, 60),
			 [](const testing::TestParamInfo<int> &i) {
				 return std::to_string(i.param) +
					(i.param == 1 ? "_time" : "_times");
			 });

// A write that fails, with each error that a real handle gives: the line is dropped,
// the pause follows at once, and the next line is tried after it.
struct Failure {
	const char *name;
	long error;
	bool every;
};

using WindowsWriteFails = GreetWith<Failure>;

TEST_P(WindowsWriteFails, LineIsDroppedAndThePauseFollows)
{
	const auto [name, error, every] = GetParam();
	const Calls r = run(std::string(every ? "every=e" : "write=e") + std::to_string(error));
	expect_run(r);
	for (size_t i = 0; i < r.lines.size(); i++) {
		const Line &l = r.lines[i];
		SCOPED_TRACE("line " + std::to_string(i + 1));
		const bool fails = every || i == 0;
		EXPECT_EQ(l.dropped, fails);
		EXPECT_EQ(l.writes.size(), 1u) << "a failed write was tried again";
		EXPECT_TRUE(l.short_waits.empty());
	}
	EXPECT_EQ(r.out, every ? "" : lines_of(r.lines.size() - 1));
}

const Failure kErrors[] = {
	{"broken_pipe", 109, false}, {"no_data", 232, false},
	{"disk_full", 112, false},   {"invalid_handle", 6, false},
	{"access_denied", 5, false}, {"operation_aborted", 995, false},
	{"broken_pipe", 109, true},  {"no_data", 232, true},
	{"disk_full", 112, true},    {"invalid_handle", 6, true},
	{"access_denied", 5, true},  {"operation_aborted", 995, true},
};

INSTANTIATE_TEST_SUITE_P(Errors, WindowsWriteFails, testing::ValuesIn(kErrors),
			 [](const testing::TestParamInfo<Failure> &i) {
				 return std::string(i.param.name) +
					(i.param.every ? "_every_time" : "_once");
			 });

// No standard output at all: GetStdHandle answers NULL (a process started without
// one) or INVALID_HANDLE_VALUE. Each line is tried on what it answered, fails there
// and is dropped; the pauses go on.
struct NoHandle {
	const char *name;
	int64_t handle;
};

using WindowsNoStandardOutput = GreetWith<NoHandle>;

TEST_P(WindowsNoStandardOutput, EveryLineIsDroppedAndThePausesGoOn)
{
	const Calls r = run(std::string("handle=") + GetParam().name);
	expect_run(r);
	for (size_t i = 0; i < r.lines.size(); i++) {
		const Line &l = r.lines[i];
		SCOPED_TRACE("line " + std::to_string(i + 1));
		EXPECT_TRUE(l.dropped);
		ASSERT_EQ(l.writes.size(), 1u);
		EXPECT_EQ(l.writes[0].handle, GetParam().handle);
	}
	EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Handles, WindowsNoStandardOutput,
			 testing::Values(NoHandle{"null", 0}, NoHandle{"invalid", -1}),
			 [](const testing::TestParamInfo<NoHandle> &i) {
				 return std::string(i.param.name);
			 });

// The shipped 1000-second pause by the stand-in's counter: of the frequencies that
// Windows gives (the ACPI timer's, the 10 MHz of Windows 10 and later, a processor's
// time stamp counter's), after years of uptime, and with a Sleep that returns early
// or late. The next line starts no earlier than 1000 s after the last write returned,
// and at most a few ms later (a late Sleep's lateness more), in a handful of Sleeps.
struct VirtualClock {
	const char *name;
	std::string setting;
	ms late = 5ms;
	size_t sleeps = 2;
};

using WindowsPause = GreetWith<VirtualClock>;

TEST_P(WindowsPause, LastsItsThousandSecondsByTheCounter)
{
	const Calls r = run(GetParam().setting);
	expect_run(r, GetParam().late, GetParam().sleeps);
	EXPECT_EQ(whole_lines(r), r.lines.size());
}

// three years, in seconds
constexpr int64_t kUptime = int64_t(3) * 365 * 86400;

INSTANTIATE_TEST_SUITE_P(
	Clocks, WindowsPause,
	testing::Values(VirtualClock{"acpi_3579545_hz", "hz=3579545"},
			VirtualClock{"hz_10_mhz", "hz=10000000"},
			VirtualClock{"tsc_2893_mhz", "hz=2893000000"},
			VirtualClock{"hz_10_mhz_after_3_years",
				     "hz=10000000 at=" + std::to_string(kUptime * 10000000)},
			VirtualClock{"tsc_2893_mhz_after_3_years",
				     "hz=2893000000 at=" + std::to_string(kUptime * 2893000000)},
			VirtualClock{"sleep_one_count_early", "sleep=count"},
			VirtualClock{"sleep_a_clock_tick_early", "sleep=tick"},
			VirtualClock{"sleep_half", "sleep=half", 5ms, 32},
			VirtualClock{"sleep_a_clock_tick_late", "sleep=late", 20ms}),
	[](const testing::TestParamInfo<VirtualClock> &i) { return std::string(i.param.name); });

} // namespace
