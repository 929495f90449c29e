#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures two clean builds of the tree as it stands, in different folders, at different
# times (the second on a clock three days ahead, under faketime) and under different
# umasks and time zones, give the same executables of every target, packages, container
# image (its archive and its layout) and SHA256SUMS, byte for byte.
# usage: reproducible.sh SOURCE-DIR
set -eu
src=$1
# the work folder, which goes however the check ends, and what it stops with it
. "$(dirname "$0")/check.sh"
. "$(dirname "$0")/snapshot.sh"
snapshot "$src" "$work/tree" || exit $?
# One build after the other, under other umasks and time zones, so that anything that
# takes the builder's clock, time zone or umask differs between them.
# A date taken from the clock differs only from one day to the next: the second build's
# clock is days ahead.
build() { # umask time-zone folder [CLOCK...]
	umask "$1"
	tz=$2 dir=$work/$3
	shift 3
	git -c advice.detachedHead=false clone -q "$work/tree" "$dir" &&
		TZ=$tz "$@" cmake -S "$dir" -B "$dir/out" -DBUILD_TESTING=OFF -DGREET_BUILD_TARGETS=all >"$dir.configure" &&
		TZ=$tz "$@" cmake --build "$dir/out" >/dev/null || return 1
	# packages are made of the musl build only
	! grep -q "no packages are made" "$dir.configure" || return 0
	TZ=$tz "$@" cmake --build "$dir/out" --target packages >/dev/null
}
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
skipped=""
clock=""
if command -v faketime >/dev/null; then
	clock="faketime -f +3d"
else
	skipped="faketime is not installed: both builds ran on this day's clock;"
fi
build 022 UTC0 one/greet || { echo "the first build failed"; exit 1; }
sleep 1 # a second apart at least
touch "$work/before"
# shellcheck disable=SC2086 # the fake clock's command, or none
build 002 JST-9 second-build/elsewhere $clock || { echo "the second build failed"; exit 1; }
# The fake clock's shared memory goes with the processes that made it: none is left by
# one that is gone (makepkg's, which run as another user, once left theirs).
left=$(find /dev/shm -maxdepth 1 -name '*faketime*' -newer "$work/before" 2>/dev/null |
	while read -r f; do [ -d "/proc/${f##*_}" ] || echo "$f"; done)
[ -z "$left" ] || { echo "the build under faketime left its shared memory behind: $left"; exit 1; }
a=$work/one/greet/out b=$work/second-build/elsewhere/out

# What the configure step says it could not build here.
skipped="$skipped$(sed -n 's/^-- \(not installed: .* (.*)\): its cases are skipped$/\1/p' "$work/one/greet.configure" | tr '\n' ';')"
files=greet
if ! grep -q "no packages are made" "$work/one/greet.configure"; then
	set -- "$a"/packages/greet[-_]*
	[ -e "$1" ] || { echo "no package was made"; exit 1; }
	for p; do
		if [ -d "$p" ]; then # a manager's manifests
			for f in "$p"/*; do files="$files packages/${p##*/}/${f##*/}"; done
		else
			files="$files packages/${p##*/}"
		fi
	done
	files="$files packages/SHA256SUMS"
	# the container image's layout, which its archive in packages holds
	[ ! -d "$a/oci" ] || for p in "$a"/oci/index.json "$a"/oci/oci-layout "$a"/oci/blobs/sha256/*; do
		files="$files ${p#"$a"/}"
	done
else
	skipped="$skipped no packages: greet is not linked against musl;"
fi
for dir in "$a"/*/; do
	target=${dir%/}
	target=${target##*/}
	for exe in greet greet.exe; do
		[ ! -f "$a/$target/$exe" ] || files="$files $target/$exe"
	done
done
status=0
for f in $files; do
	cmp "$a/$f" "$b/$f" || status=1
	echo "$(sha256sum <"$a/$f" | cut -c1-16) $f"
done
[ $status -ne 0 ] || [ -z "$skipped" ] || { echo "skipped: ${skipped%;}"; exit 77; }
exit $status
