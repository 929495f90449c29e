#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures two clean builds of the same commit, in different folders, give the same
# executables and packages, byte for byte.
set -eu
src=$1
commit=$(git -C "$src" rev-parse HEAD 2>/dev/null) || { echo "not a git checkout: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for dir in one/greet second-build/elsewhere; do
	(
		git clone -q "$src" "$work/$dir" && git -C "$work/$dir" checkout -q "$commit"
		cmake -S "$work/$dir" -B "$work/$dir/out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
		cmake --build "$work/$dir/out" --target packages >/dev/null
	) &
done
wait
a=$work/one/greet/out b=$work/second-build/elsewhere/out
[ -f "$a/greet" ] && ls "$a"/packages/greet* >/dev/null || { echo "a build failed"; exit 1; }
files="greet $(cd "$a" && ls packages/greet*)"
[ ! -f "$a/windows/greet.exe" ] || files="$files windows/greet.exe"
status=0
for f in $files; do
	cmp "$a/$f" "$b/$f" || status=1
	echo "$(sha256sum <"$a/$f" | cut -c1-16) $f"
done
exit $status
