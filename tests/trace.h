// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// What the program asks of the system, as a tracer logs it: strace on Linux, and on
// Windows Wine's relay log of the calls that the image itself makes into KERNEL32.
#pragma once

#include "child.h"

#include <string>
#include <vector>

struct Step {
	enum Kind {
		Write, // the whole line to standard output
		Rest,  // the rest of a line whose write was cut short or interrupted
		Sleep, // a pause of `asked`
		Clock, // what the Windows pause and write need besides: the counter, the handle
		Other,
	} kind;
	std::chrono::nanoseconds asked{};
	bool returned = true;
	std::string call; // as the tracer wrote it
};

// Runs the program with standard output on out, and standard input and error on
// /dev/null, until its trace shows `writes` writes of the line and `then` has passed
// since; then kills it and returns its steps. Its first call is waited for as long as a
// start may take, the writes for `limit` after it: bounds on the wait, not verdicts,
// since the steps tell what the program did whatever the load.
// wrap is a command that runs the program, such as prlimit; inject, a fault that
// strace makes its system calls return (Linux only; under qemu, strace then traces
// qemu, and sees less of the program: see kQemuCalls in trace.cpp).
std::vector<Step> trace(const std::string &name, const Fd &out, size_t writes, ms then, ms limit,
			const std::vector<std::string> &wrap = {}, const std::string &inject = "");

// The steps of the Windows program exe (greet.exe, say) in a log of Wine's relay channel
// (WINEDEBUG=+pid,+loaddll,+relay, as trace() sets it), which other programs' lines may
// share: a parent that started it with the same setting.
std::vector<Step> relay_steps(const std::string &log, const std::string &exe);
