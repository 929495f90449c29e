// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// The shipped greet and greet.exe, side by side for a little over two of their real
// pauses (about 34 minutes): each writes exactly three lines, 1000 s apart and less
// than 1001 s. Not part of any other run: ctest --test-dir build -C realtime -L realtime.

#include "child.h"

#include <fcntl.h>
#include <iomanip>
#include <poll.h>
#include <unistd.h>

namespace {

// A line's time is when this reader got it, which is later than the write by the
// reader's own wake-up: two lines may reach it up to 20 ms closer than 1000 s.
constexpr auto kLatency = 20ms;
constexpr auto kRealPause = 1000s;
constexpr auto kRunFor = 2 * kRealPause + 40s;

struct Watched {
	const char *name;
	Pipe out;
	std::string bytes;
	std::vector<Clock::time_point> lines;
};

TEST(Realtime, ShippedProgramsWriteThreeLinesInTwoPauses)
{
	std::vector<Watched> watched;
	watched.push_back({"greet"});
	if (auto why = missing_platform(true); why.empty())
		watched.push_back({"greet.exe"});
	else
		std::cout << "greet.exe is not run: " << why << "\n";

	Fd null = open_file("/dev/null", O_RDWR);
	std::vector<Child> children;
	for (auto &w : watched) {
		const bool windows = std::string(w.name) == "greet.exe";
		children.emplace_back(
			program("greet", windows),
			Launch{.in = null.get(), .out = w.out.w.get(), .err = null.get()});
		w.out.w.reset();
	}

	const auto end = Clock::now() + kRunFor;
	for (auto now = Clock::now(); now < end; now = Clock::now()) {
		std::vector<pollfd> fds;
		fds.reserve(watched.size());
		for (auto &w : watched)
			fds.push_back({w.out.r.get(), POLLIN, 0});
		const auto left = std::chrono::duration_cast<ms>(end - now).count() + 1;
		if (poll(fds.data(), fds.size(), int(left)) <= 0)
			continue;
		const auto at = Clock::now();
		for (size_t i = 0; i < fds.size(); i++) {
			if (fds[i].revents == 0)
				continue;
			char buf[64];
			const ssize_t n = read(fds[i].fd, buf, sizeof buf);
			ASSERT_GT(n, 0) << watched[i].name << " has ended";
			Watched &w = watched[i];
			const size_t had = w.bytes.size() / kLine.size();
			w.bytes.append(buf, size_t(n));
			for (size_t k = had; k < w.bytes.size() / kLine.size(); k++)
				w.lines.push_back(at);
		}
	}

	for (auto &w : watched) {
		SCOPED_TRACE(w.name);
		EXPECT_EQ(w.bytes, std::string(kLine).append(kLine).append(kLine));
		for (size_t i = 1; i < w.lines.size(); i++) {
			const auto gap = std::chrono::duration<double>(w.lines[i] - w.lines[i - 1]);
			std::cout << w.name << ": line " << i + 1 << " " << std::fixed
				  << std::setprecision(3) << gap.count()
				  << " s after the one before\n";
			EXPECT_GE(gap, kRealPause - kLatency);
			EXPECT_LT(gap, kRealPause + 1s);
		}
	}
	for (auto &c : children)
		EXPECT_TRUE(c.running());
}

} // namespace
