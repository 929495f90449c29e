#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures a build folder does what its settings and sources say as they change, in a
# clone of HEAD: CMake's own package target works on a fresh build; an edited LICENSE
# and Windows README reach every package at the next build, with no configure by hand;
# GREET_WINDOWS=OFF packs and registers nothing of Windows; and a GREET_LIBC set by
# hand stays set when musl is installed later.
# usage: rebuild.sh SOURCE-DIR
set -eu
src=$1
commit=$(git -C "$src" rev-parse HEAD 2>/dev/null) || { echo "not a git checkout: skipped"; exit 77; }
[ -f /usr/lib/x86_64-linux-musl/rcrt1.o ] || { echo "musl is not installed, and packages are made of the musl build only: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
git clone -q "$src" "$work/src" && git -C "$work/src" checkout -q "$commit"
out=$work/out
cmake -S "$work/src" -B "$out" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out" >/dev/null
cmake --build "$out" --target package >/dev/null || fail "the package target failed on a fresh build"
ls "$out"/packages/greet-*.tar.gz >/dev/null 2>&1 || fail "the package target made no .tar.gz"

cmake --build "$out" --target packages >/dev/null
echo "Edited LICENSE." >>"$work/src/LICENSE"
echo "Edited README." >>"$work/src/doc/README-Windows.txt"
cmake --build "$out" --target packages >/dev/null
cd "$out/packages"
tar -xzOf greet-*-Linux-"$(uname -m)".tar.gz --wildcards '*/share/doc/greet/LICENSE' | grep -q "^Edited LICENSE.$" ||
	fail "the .tar.gz has the old LICENSE"
if command -v dpkg-deb >/dev/null; then
	dpkg-deb --fsys-tarfile greet_*_"$(dpkg --print-architecture)".deb | tar -xO ./usr/share/doc/greet/copyright | grep -q "^ Edited LICENSE.$" ||
		fail "the .deb's copyright has the old LICENSE"
fi
if [ -f "$out/windows/greet.exe" ]; then
	for txt in LICENSE.txt:LICENSE README.txt:README; do
		cmake -E tar xf greet-*-win32.zip "${txt%%:*}"
		grep -q "^Edited ${txt#*:}.$(printf '\r')\$" "${txt%%:*}" || fail "the .zip has the old ${txt%%:*}"
	done
fi

# Windows left out of a folder that had it: no .zip, no Windows case.
cmake -S "$work/src" -B "$out" -DGREET_WINDOWS=OFF -DBUILD_TESTING=ON >/dev/null
cmake --build "$out" --target packages >/dev/null
! ls "$out"/packages/*.zip >/dev/null 2>&1 || fail "GREET_WINDOWS=OFF still packs greet.exe"
! grep -q zip "$out/packages/SHA256SUMS" || fail "GREET_WINDOWS=OFF still sums a .zip"
! ctest --test-dir "$out" -N | grep -q ' windows[.-]' || fail "GREET_WINDOWS=OFF still registers Windows cases"

# GREET_LIBC set by hand, first where musl is missing, then where it is installed.
cmake -S "$work/src" -B "$work/hand" -DBUILD_TESTING=OFF -DGREET_WINDOWS=OFF \
	-DGREET_MUSL_DIR=/nonexistent -DGREET_LIBC=glibc-static >/dev/null
cmake -S "$work/src" -B "$work/hand" -DGREET_MUSL_DIR=/usr/lib/x86_64-linux-musl -DGREET_LIBC=glibc-static >/dev/null
grep -q '^GREET_LIBC:STRING=glibc-static$' "$work/hand/CMakeCache.txt" || fail "a hand-set GREET_LIBC was overridden"
[ ! -f "$work/hand/package.conf" ] || fail "a hand-set GREET_LIBC=glibc-static builds for musl"
