# SPDX-License-Identifier: MIT
# first_line COMMAND...: what the command writes first, up to one line's 12 bytes, within
# 10 s; then the command is stopped, since greet outlives its reader.
first_line() {
	fifo=$(mktemp -u)
	mkfifo "$fifo"
	# a program that outlives SIGTERM is killed 5 s after it, so the wait below is bounded
	timeout -k 5 60 "$@" >"$fifo" 2>/dev/null &
	pid=$!
	timeout 10 head -c 12 "$fifo" || true
	kill "$pid" 2>/dev/null || true
	wait "$pid" 2>/dev/null || true
	rm -f "$fifo"
}
