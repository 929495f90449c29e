#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures two clean builds of the same commit, in different folders and under
# different umasks, give the same executables and packages, byte for byte.
set -eu
src=$1
commit=$(git -C "$src" rev-parse HEAD 2>/dev/null) || { echo "not a git checkout: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for build in 022:one/greet 002:second-build/elsewhere; do
	(
		umask "${build%%:*}"
		dir=$work/${build#*:}
		git clone -q "$src" "$dir" && git -C "$dir" checkout -q "$commit"
		cmake -S "$dir" -B "$dir/out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
		cmake --build "$dir/out" --target packages >/dev/null
	) &
done
wait
a=$work/one/greet/out b=$work/second-build/elsewhere/out
[ -f "$a/greet" ] && [ -f "$b/greet" ] || { echo "a build failed"; exit 1; }
files="greet $(cd "$a" && ls packages/greet*)"
[ -n "$(cd "$a" && ls packages/greet*)" ] || { echo "no package was made"; exit 1; }
skipped=""
if [ -f "$a/windows/greet.exe" ]; then
	files="$files windows/greet.exe"
else
	skipped="greet.exe was not built (mingw-w64 is not installed)"
fi
status=0
for f in $files; do
	cmp "$a/$f" "$b/$f" || status=1
	echo "$(sha256sum <"$a/$f" | cut -c1-16) $f"
done
[ $status -ne 0 ] || [ -z "$skipped" ] || { echo "skipped: $skipped"; exit 77; }
exit $status
