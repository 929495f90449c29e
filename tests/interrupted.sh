#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# A release check that is stopped while it builds leaves nothing behind: neither its
# work folder nor a process. release.builds (tests/builds.sh) is run on the sources with
# a TMPDIR of its own and a stand-in for cmake first on its PATH, a build that says it
# has begun and then does not end (for 10 minutes); once it has begun, the check is sent SIGTERM,
# SIGINT or SIGHUP, as a terminal or a supervisor sends them; or it runs under a scratch
# ctest that is sent SIGTERM, which ends ctest alone. Then the check's TMPDIR is empty and
# no process carries the mark that its environment gave all it ran.
# usage: interrupted.sh SOURCE-DIR
set -eu
src=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
# the processes whose environment holds a mark of this run
left() { grep -lsa "GREET_INTERRUPTED=$1" /proc/[0-9]*/environ | sed 's,^/proc/,,; s,/environ$,,'; }
show() { for p in $(left "$1"); do echo "$p $(tr '\0' ' ' </proc/"$p"/cmdline 2>/dev/null)"; done; }
# whatever becomes of this case, nothing it started stays
trap 'left "interrupted-$$-" | xargs -r kill -s KILL 2>/dev/null; rm -rf "$scratch"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
fail() { echo "$*"; exit 1; }
# gone PID: PID has ended (a child of this shell not yet waited for is a zombie)
gone() {
	read -r _ _ state _ 2>/dev/null <"/proc/$1/stat" || return 0
	[ "$state" = Z ]
}
for row in TERM:15:check INT:2:check HUP:1:check TERM:15:ctest; do
	signal=${row%%:*} number=${row#*:} how=${row##*:}
	number=${number%:*}
	name=$how-$signal
	dir=$scratch/$name
	tmp=$dir/tmp
	mkdir -p "$tmp"
	mark=interrupted-$$-$name/
	mkdir "$dir/bin"
	printf '#!/bin/sh\n: >"%s"\nexec sleep 600\n' "$dir/building" >"$dir/bin/cmake"
	chmod +x "$dir/bin/cmake"
	if [ "$how" = check ]; then
		# started as from a terminal: SIGINT not ignored, as it is in the background
		env --default-signal=INT TMPDIR="$tmp" GREET_INTERRUPTED="$mark" PATH="$dir/bin:$PATH" \
			sh "$here/builds.sh" "$src" >"$dir/log" 2>&1 &
	else
		cat >"$dir/CTestTestfile.cmake" <<-EOF
			add_test(builds sh [=[$here/builds.sh]=] [=[$src]=])
			set_tests_properties(builds PROPERTIES ENVIRONMENT [=[TMPDIR=$tmp;GREET_INTERRUPTED=$mark;PATH=$dir/bin:$PATH]=])
		EOF
		TMPDIR=$tmp "$(command -v ctest)" --test-dir "$dir" >"$dir/log" 2>&1 &
	fi
	pid=$!
	# the check's first build under way
	tries=0
	until [ -f "$dir/building" ]; do
		if gone $pid; then
			status=0
			wait $pid || status=$?
			# where no snapshot of the sources can be made (no git)
			[ $status != 77 ] || { cat "$dir/log"; exit 77; }
			fail "$name: the check ended with $status before its build had begun: $(tail -n 20 "$dir/log")"
		fi
		[ $tries -lt 3000 ] || fail "$name: the check's build had not begun after 10 minutes"
		sleep 0.2
		tries=$((tries + 1))
	done
	[ -n "$(left "$mark")" ] || fail "$name: no process of the check carries its mark"
	kill -s "$signal" $pid
	# the check, or ctest, ends at once; the check ends its build first
	tries=0
	until gone $pid; do
		[ $tries -lt 3000 ] || fail "$name: still running 10 minutes after SIG$signal: $(show "$mark")"
		sleep 0.2
		tries=$((tries + 1))
	done
	status=0
	wait $pid || status=$?
	if [ "$how" = check ]; then
		[ $status = $((128 + number)) ] ||
			fail "$name: the check ended with $status, not by SIG$signal: $(tail -n 20 "$dir/log")"
	fi
	# what it ran is gone with it, or, under ctest, once the check takes ctest's end
	tries=0
	while [ -n "$(left "$mark")" ] || [ -n "$(ls -A "$tmp")" ]; do
		[ $tries -lt 600 ] || break
		sleep 0.2
		tries=$((tries + 1))
	done
	[ -z "$(left "$mark")" ] || fail "$name: left running: $(show "$mark")"
	[ -z "$(ls -A "$tmp")" ] || fail "$name: left in its TMPDIR: $(cd "$tmp" && find . -maxdepth 3 | head -n 20)"
	echo "$name: stopped mid-build, nothing left"
done
