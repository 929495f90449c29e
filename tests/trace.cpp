// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
#include "trace.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

std::vector<std::string> lines_of(const std::string &log)
{
	std::vector<std::string> lines;
	std::istringstream in(log);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

std::vector<std::string> lines_of(const Fd &log)
{
	return lines_of(contents(log));
}

// A write of n bytes from the address given, in a log that shows addresses, not bytes:
// a line if it has a line's length, or the rest of the last line if it ends where that
// line ends.
Step::Kind line_write(unsigned long from, unsigned long n, unsigned long &line_end)
{
	if (n == kLine.size()) {
		line_end = from + n;
		return Step::Write;
	}
	return n < kLine.size() && from + n == line_end ? Step::Rest : Step::Other;
}

// The time a sleep asks for, from a match of its seconds and nanoseconds.
std::chrono::nanoseconds timespec_of(const std::smatch &m)
{
	return std::chrono::seconds(std::stoll(m[1])) + std::chrono::nanoseconds(std::stoll(m[2]));
}

// The bytes as strace quotes them.
std::string quoted(const std::string &bytes)
{
	std::string q;
	for (char c : bytes)
		q += c == '\n' ? std::string("\\n") : std::string(1, c);
	return q;
}

// strace: "write(1, "Hello......\n", 12) = 12", "write(1, "......\n", 7) = 7" for the rest
// of a line cut short, and for a call cut short by the kill
// "clock_nanosleep(CLOCK_MONOTONIC, 0, {tv_sec=1000, tv_nsec=0},  <unfinished ...>) = ?".
// The program's own calls start at its exec: a wrapper's before it are not its.
std::vector<Step> from_strace(const std::vector<std::string> &lines)
{
	// a call still running shows as far as its arguments, "write(1, "Hello......\n", 12"
	const std::regex write(R"re(^write\(1, "(.*)", ([0-9]+)([) ]|$))re"),
		result(R"( = (-?[0-9]+)( E[A-Z]+)?)");
	const std::regex sleep(
		R"(^clock_nanosleep\(CLOCK_MONOTONIC, 0, \{tv_sec=([0-9]+), tv_nsec=([0-9]+)\}, )");
	const auto exec = std::find_if(lines.rbegin(), lines.rend(), [](const std::string &l) {
		return l.rfind("execve(", 0) == 0 && l.find(" = 0") != std::string::npos;
	});
	std::vector<Step> steps;
	size_t left = 0; // of the line, after a write that did not finish it
	std::smatch m, r;
	for (auto line = exec.base(); line != lines.end(); ++line) {
		if (line->rfind("+++", 0) == 0)
			continue;
		Step s{Step::Other, {}, line->find(" = ?") == std::string::npos, *line};
		const std::string want = kLine.substr(kLine.size() - (left ? left : kLine.size()));
		if (std::regex_search(*line, m, write) && m[1] == quoted(want) &&
		    std::stoul(m[2]) == want.size()) {
			s.kind = left ? Step::Rest : Step::Write;
			const std::string tail = m.suffix();
			const bool got = std::regex_search(tail, r, result);
			const long n = got ? std::stol(r[1]) : 0;
			const bool again = got && (r[2] == " EINTR" || r[2] == " EAGAIN");
			left = n > 0 ? want.size() - size_t(n) : again ? want.size() : 0;
		} else if (std::regex_search(*line, m, sleep)) {
			s = {Step::Sleep, timespec_of(m), s.returned, s.call};
		}
		steps.push_back(s);
	}
	return steps;
}

// qemu-user's log of the guest's system calls, "8769 write(1,0x4000139c,12) = 12" and
// "8769 clock_nanosleep(CLOCK_MONOTONIC,0,{tv_sec = 1000,tv_nsec = 0},0x3ffff5f0)" for
// one cut short by the kill. It shows no bytes: the rest of a line is a write that ends
// where the line ends.
std::vector<Step> from_qemu(const std::vector<std::string> &lines)
{
	const std::regex call(R"(^[0-9]+ (\w+\(.*))"),
		write(R"(^write\(1,0x([0-9a-f]+),([0-9]+)\))"),
		sleep(R"(^clock_nanosleep\(CLOCK_MONOTONIC,0,\{tv_sec = ([0-9]+),tv_nsec = ([0-9]+)\},)");
	std::vector<Step> steps;
	unsigned long line_end = 0;
	std::smatch c, m;
	for (const auto &line : lines) {
		if (!std::regex_search(line, c, call))
			continue;
		const std::string text = c[1];
		Step s{Step::Other, {}, text.find(") = ") != std::string::npos, text};
		if (std::regex_search(text, m, write)) {
			s.kind = line_write(std::stoul(m[1], nullptr, 16), std::stoul(m[2]),
					    line_end);
		} else if (std::regex_search(text, m, sleep)) {
			s = {Step::Sleep, timespec_of(m), s.returned, s.call};
		}
		steps.push_back(s);
	}
	return steps;
}

// Where the loader put the image: Wine keeps an executable at its preferred base.
struct Range {
	unsigned long from = 0, to = 0;
};

Range image_range(const std::string &exe)
{
	std::ifstream f(exe, std::ios::binary);
	std::string pe((std::istreambuf_iterator<char>(f)), {});
	auto u32 = [&](size_t at) {
		return at + 4 > pe.size() ? 0UL
					  : (unsigned char)pe[at] | (unsigned char)pe[at + 1] << 8 |
						    (unsigned char)pe[at + 2] << 16 |
						    (unsigned long)(unsigned char)pe[at + 3] << 24;
	};
	const size_t optional = u32(0x3c) + 24; // after "PE\0\0" and the file header
	// PE32+, of a 64-bit image, holds its base in 64 bits where PE32 has the data base.
	const bool pe32plus = (u32(optional) & 0xffff) == 0x20b;
	const unsigned long base = pe32plus ? u32(optional + 24) | (u32(optional + 28) << 16 << 16)
					    : u32(optional + 28);
	return {base, base + u32(optional + 56)};
}

// Wine's relay log, with each line's process and thread, "0104:0108:Call
// KERNEL32.WriteFile(0000000c,00402000,0000000c,0060fec8,00000000) ret=004011a5" and
// "0104:0108:Ret  KERNEL32.WriteFile() retval=00000001 ret=...". Every Wine process that
// inherits the log writes to it: a wineboot that the program's start runs where the
// prefix's server is new, and the services that wineboot starts, whose images Wine loads
// at the same base as the program's. The program's process is the one whose loader logs
// the program's image ("0104:0108:trace:loaddll:build_module Loaded L"Z:\\...\\greet.exe"
// at 00400000: native"); of its calls, only those that return into the image are the
// program's own. The log does not show how much a write took: the rest of a line is a
// write that ends where the line ends.
std::vector<Step> from_relay(const std::vector<std::string> &lines, const std::string &exe,
			     Range image)
{
	const std::regex call(
		R"(^[0-9a-f]+:([0-9a-f]+):(Call|Ret ) ([\w.]+)\((.*)\) (retval=([0-9a-f]+) )?ret=([0-9a-f]+)$)");
	const std::string loaded = "\\\\" + exe + "\" at ";
	const auto load = std::find_if(lines.begin(), lines.end(), [&](const std::string &l) {
		return l.find(":trace:loaddll:") != std::string::npos &&
		       l.find(loaded) != std::string::npos;
	});
	if (load == lines.end())
		return {};
	const std::string process = load->substr(0, load->find(':'));
	std::vector<Step> steps;
	std::vector<std::string> returned_to; // the return address of each step
	std::string out_handle = "none";
	unsigned long line_end = 0;
	std::smatch m, w;
	for (auto line = load; line != lines.end(); ++line) {
		// the process first: the other processes' lines may be most of the log
		if (line->compare(0, process.size() + 1, process + ":") != 0 ||
		    !std::regex_search(*line, m, call))
			continue;
		const std::string ret = m[7];
		const unsigned long at = std::stoul(ret, nullptr, 16);
		if (at < image.from || at >= image.to)
			continue;
		const std::string fn = m[3], args = m[4];
		if (m[2] == "Ret ") {
			for (size_t i = steps.size(); i-- > 0;) {
				if (returned_to[i] != ret || steps[i].returned)
					continue;
				steps[i].returned = true;
				if (steps[i].call == "KERNEL32.GetStdHandle(fffffff5)")
					out_handle = m[6];
				break;
			}
			continue;
		}
		Step s{Step::Other, {}, false, fn};
		s.call.append("(").append(args).append(")");
		if (fn == "KERNEL32.WriteFile") {
			const std::regex write("^" + out_handle + ",([0-9a-f]+),([0-9a-f]+),");
			if (std::regex_search(args, w, write))
				s.kind = line_write(std::stoul(w[1], nullptr, 16),
						    std::stoul(w[2], nullptr, 16), line_end);
		} else if (fn == "KERNEL32.Sleep")
			s = {Step::Sleep, std::chrono::milliseconds(std::stoul(args, nullptr, 16)),
			     false, s.call};
		else if (fn == "KERNEL32.QueryPerformanceCounter" ||
			 fn == "KERNEL32.QueryPerformanceFrequency" ||
			 s.call == "KERNEL32.GetStdHandle(fffffff5)")
			s.kind = Step::Clock;
		steps.push_back(s);
		returned_to.push_back(ret);
	}
	return steps;
}

} // namespace

// Under qemu, strace sees the host's side: each write, sleep or poll of the guest is
// one host call of its own kind, made by qemu's main thread, which runs the guest;
// strace without -f leaves qemu's other thread, which frees memory, alone. But before
// the guest runs, the main thread opens and reads the image (openat, read, pread64),
// and it shares locks with the other thread, now and then waiting for one in futex.
// Those calls are not traced, so the trace cannot show whether the guest opens, reads
// or waits on a futex (that standard input is left unread is checked by what stays in
// it); it shows every write of the line and every sleep and poll. qemu has no log of
// its own here, whose writes would be the first to take the fault.
const char *const kQemuCalls = "execve,write,clock_nanosleep,nanosleep,ppoll,pselect6,"
			       "rt_sigsuspend,epoll_pwait,readv,preadv,preadv2";

std::vector<Step> relay_steps(const std::string &log, const std::string &exe)
{
	return from_relay(lines_of(log), exe, image_range(windows_dir() + "/" + exe));
}

static size_t writes_in(const std::vector<Step> &steps)
{
	return size_t(std::count_if(steps.begin(), steps.end(),
				    [](const Step &s) { return s.kind == Step::Write; }));
}

std::vector<Step> trace(const std::string &name, const Fd &out, size_t writes, ms then, ms limit,
			const std::vector<std::string> &wrap, const std::string &inject)
{
	Fd in = open_file("/dev/null", O_RDWR), log = temp_file();
	Program p = program(name);
	const bool qemu = !windows_run() && !runner().empty();
	// qemu's own log shows every call of the guest and none of qemu's start-up; strace
	// on qemu is for a fault, which the host call then returns to the guest.
	const bool strace = !windows_run() && (!qemu || !inject.empty());
	// A file size limit holds for qemu's own writes too, and ends it with SIGXFSZ when
	// its log reaches the limit: a pipe has none. It is read while the program runs, so
	// that a full pipe cannot hold qemu up.
	Pipe piped;
	Launch l{.in = in.get(), .out = out.get(), .err = qemu ? piped.w.get() : log.get()};
	if (windows_run()) {
		std::replace(p.env.begin(), p.env.end(), std::string("WINEDEBUG=-all"),
			     std::string("WINEDEBUG=+pid,+loaddll,+relay"));
	} else if (!strace) {
		p.argv.insert(p.argv.begin() + 1, "-strace");
	} else {
		l.prefix = {GREET_STRACE, "-qq", "-e", "signal=none"};
		if (qemu)
			l.prefix.insert(l.prefix.end(), {"-e", std::string("trace=") + kQemuCalls});
		if (!inject.empty())
			l.prefix.insert(l.prefix.end(), {"-e", "inject=" + inject});
	}
	l.prefix.insert(l.prefix.end(), wrap.begin(), wrap.end());
	const std::string exe = name + ".exe";
	const Range image = windows_run() ? image_range(windows_dir() + "/" + exe) : Range{};
	std::string logged; // qemu's log so far
	auto steps = [&] {
		if (qemu)
			logged += read_ready(piped.r);
		const auto lines = qemu ? lines_of(logged) : lines_of(log);
		return windows_run() ? from_relay(lines, exe, image)
		       : strace      ? from_strace(lines)
				     : from_qemu(lines);
	};
	Child c(p, l);
	piped.w.reset();
	// qemu and Wine start slowly, more so on a loaded machine; Wine's relay log is long,
	// and read less often.
	const ms step{windows_run() ? 100 : 10};
	if (wait_until(
		    start_limit(), [&] { return !steps().empty(); }, step))
		wait_until(
			limit, [&] { return writes_in(steps()) >= writes; }, step);
	if (qemu)
		logged += read_bytes(piped.r, size_t(1) << 24, then);
	else
		std::this_thread::sleep_for(then);
	// strace ends by the signal that ends its program
	if (windows_run())
		c.signal(SIGKILL);
	else if (pid_t traced = strace ? child_of(c.pid(), 5s) : c.pid(); traced > 0)
		kill(traced, SIGKILL);
	c.wait_exit(5s);
	return steps();
}
