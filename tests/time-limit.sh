#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# A case killed by ctest's time limit leaves no process of its own behind: each run given
# is one case of greet-tests, repeated without end in a scratch ctest whose time limit
# ends it while its programs run (under qemu and Wine too, and those that Wine starts).
# Every process the harness starts carries GREET_RUN's value in its mark (child.cpp).
# @SCRATCH@ in an entry of the environment is a folder of the run's own: a Wine prefix
# there is new, and the case's program starts its server and the processes of its boot,
# which outlive the program, as they would where the run's server had gone.
# usage: time-limit.sh CTEST GREET-TESTS [-- NAME FILTER ENVIRONMENT...]...
ctest=$1 tests=$2
shift 2
work=$(mktemp -d)
fail() { echo "$*"; exit 1; }
. "$(dirname "$0")/wine-server.sh"
# the processes whose environment holds a mark of this run
left() { grep -lsa "GREET_RUN=$1/" /proc/[0-9]*/environ | sed 's,^/proc/,,; s,/environ$,,'; }
# Ended early, by a signal too, it takes its scratch ctest and the case along, which
# without ctest's time limit would repeat for ever.
run="" mark=""
trap '[ -z "$run" ] || kill -s KILL "$run" 2>/dev/null
	[ -z "$mark" ] || left "$mark" | xargs -r kill -s KILL 2>/dev/null
	rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
show() { for pid in $(left "$1"); do echo "$pid $(tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null)"; done; }
while [ "$1" = -- ]; do
	name=$2 filter=$3
	shift 3
	mark=time-limit-$$-$name
	dir=$work/$name
	mkdir -p "$dir"
	env="GREET_RUN=$mark"
	while [ $# -gt 0 ] && [ "$1" != -- ]; do
		env="$env;$(printf '%s\n' "$1" | sed "s|@SCRATCH@|$dir|g")"
		shift
	done
	cat >"$dir/CTestTestfile.cmake" <<EOF
add_test([=[$name]=] [=[$tests]=] [=[--gtest_filter=$filter]=] --gtest_repeat=-1)
set_tests_properties([=[$name]=] PROPERTIES TIMEOUT 20 ENVIRONMENT [=[$env]=])
EOF
	"$ctest" --test-dir "$dir" >"$dir/log" 2>&1 &
	run=$!
	# what the case runs, seen while it runs: otherwise the limit would show nothing
	seen=""
	while kill -0 $run 2>/dev/null && [ -z "$seen" ]; do
		seen=$(left "$mark")
		sleep 1
	done
	wait $run
	grep -q "Timeout" "$dir/log" || fail "$name: the case was not ended by its time limit: $(cat "$dir/log")"
	[ -n "$seen" ] || fail "$name: no process of the case was seen while it ran"
	# The harness's watcher kills what is left as soon as the case is gone.
	for _ in 1 2 3 4 5 6 7 8 9 10; do
		[ -z "$(left "$mark")" ] && break
		sleep 1
	done
	[ -z "$(left "$mark")" ] || fail "$name: left after its time limit: $(show "$mark")"
	# a new prefix's server, killed, leaves its folder in /tmp: it goes with the prefix
	[ ! -d "$dir/prefix" ] || wine_server_gone "$dir/prefix" || fail "$name: its prefix's server folder stays"
	echo "$name: ended by its time limit, nothing left"
done
[ $# -eq 0 ] || fail "usage: time-limit.sh CTEST GREET-TESTS [-- NAME FILTER ENVIRONMENT...]..."
