# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# first_line COMMAND...: what the command writes first, up to one line's 12 bytes, within
# 10 s; then the command is stopped, since greet outlives its reader.
# The command runs in a process namespace of its own, which unshare makes and the kernel
# ends, with every process in it, as soon as unshare goes, however it goes: killed here,
# or with the check by a time limit. A timeout alone would not do: one that is itself
# killed leaves its command running. Where no namespace can be made, timeout still
# bounds the command's run.
first_line() {
	fifo=$(mktemp -u)
	mkfifo "$fifo"
	if [ "$(id -u)" -eq 0 ]; then
		alone="unshare --pid --fork --kill-child"
	else
		alone="unshare --user --map-root-user --pid --fork --kill-child"
	fi
	$alone true 2>/dev/null || alone=""
	# a program that outlives SIGTERM is killed 5 s after it, so the wait below is bounded
	$alone timeout -k 5 60 "$@" >"$fifo" 2>/dev/null &
	pid=$!
	timeout 10 head -c 12 "$fifo" || true
	# unshare waits out a SIGTERM; SIGKILL ends it and its namespace
	kill -s "$([ -n "$alone" ] && echo KILL || echo TERM)" "$pid" 2>/dev/null || true
	wait "$pid" 2>/dev/null || true
	rm -f "$fifo"
}
