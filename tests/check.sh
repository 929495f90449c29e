# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# What the release checks share, sourced at their start: a work folder that goes when
# the check ends, however it ends; fail; skip, a reason the check is skipped for, which
# it reports at its end; quiet, a command whose output shows only when it fails; and
# packed_here.
#
# A shell takes a signal only once the command it waits for has ended, which in a check
# may be a whole build, and a signal left to its default ends it without its EXIT trap.
# So the check runs again, with the same command line, as a child in a session of its
# own, while this shell makes the work folder and waits. At a SIGHUP, SIGINT or SIGTERM,
# or when the process that started it goes (ctest, stopped, leaves its tests running:
# setpriv's parent-death signal stands in for it), it sends SIGTERM to the check's
# process group: its commands end, and its shell with them, through its EXIT trap
# (128+N). What the check leaves running in its session is killed, the work folder
# goes, and this shell ends by the signal it took. (A command run in the background
# ignores SIGINT; the check is given back its default.)
if [ "${GREET_CHECK_OF:-}" != "$PPID" ] || [ -z "${GREET_CHECK_WORK:-}" ]; then
	eval "set -- $(sed -z "s/'/'\\\\''/g; s/^/'/; s/\$/' /" "/proc/$$/cmdline" | tr -d '\0')"
	if [ "${GREET_CHECK_WATCHED:-}" != $$ ] && setpriv --pdeathsig TERM true 2>/dev/null; then
		GREET_CHECK_WATCHED=$$ exec setpriv --pdeathsig TERM "$@"
	fi
	unset GREET_CHECK_WATCHED
	work=$(mktemp -d)
	GREET_CHECK_OF=$$ GREET_CHECK_WORK=$work setsid env --default-signal=INT "$@" &
	check=$!
	ended=""
	for signal in HUP INT TERM; do
		trap 'ended='$signal'; kill -s TERM -- -'$check' 2>/dev/null || true' $signal
	done
	status=0
	wait $check || status=$?
	# a signal ends the wait at once: wait on for the check's own end
	while [ -n "$ended" ] && kill -0 $check 2>/dev/null; do
		wait $check || status=$?
	done
	kill -s KILL -- -$check 2>/dev/null || true
	ps -e -o pid= -o sid= | awk -v sid=$check '$2 == sid { print $1 }' | xargs -r kill -s KILL 2>/dev/null || true
	rm -rf "$work"
	[ -z "$ended" ] || { trap - "$ended"; kill -s "$ended" $$; }
	exit $status
fi
work=$GREET_CHECK_WORK
unset GREET_CHECK_OF GREET_CHECK_WORK
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 141' PIPE
trap 'exit 143' TERM
fail() { echo "$*"; exit 1; }
# needs_root WHY: the check is skipped but for root, which it needs for WHY
needs_root() { [ "$(id -u)" -eq 0 ] || { echo "$*: skipped"; exit 77; }; }
# needs TOOL...: the check is skipped where one of them is not installed
needs() {
	for needs_tool; do
		command -v "$needs_tool" >/dev/null || { echo "$needs_tool is not installed: skipped"; exit 77; }
	done
}
skipped=""
skip() { skipped="$skipped; $*"; }
quiet() { "$@" >"$work/log" 2>&1 || { tail -n 40 "$work/log"; return 1; }; }
# packed_here FOLDER: the path of a link to FOLDER in the work folder, whose path holds
# no space or quote, for lists split at spaces and for rpm, which reads a quote in a path
packed_here() {
	ln -s "$1" "$work/packages"
	echo "$work/packages"
}
