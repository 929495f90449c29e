#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures configure decides whether a target can be built by trying its own tools: with
# one build tool of a target hidden (in a private mount namespace, by its package or by
# its path alone, hide.sh), the configure of all targets names the tool and what it said,
# and leaves that target out and takes every other one this machine builds; the
# release's configure (GREET_REQUIRE_ALL_TARGETS) refuses, naming it. Where the tool's package
# is hidden, dpkg names it too; without dpkg, every target whose tools work is taken, and
# one whose linker is gone is not. One case builds the rest. A tool gone since the last
# configure makes the next try that target again, and it alone. And a row of its own (a
# scratch row beside windows-x86_64, on the same triple, built by clang) is built by its
# own compiler, not by the other row's.
# usage: probes.sh SOURCE-DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/snapshot.sh"
. "$here/check.sh"
needs_root "hiding packages takes root"
needs dpkg-query unshare
snapshot "$1" "$work/src" >/dev/null || exit $?
unset CMAKE_GENERATOR CPPFLAGS CXXFLAGS LDFLAGS
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export TMPDIR="$work" # hide.sh's folders go with the work folder
names=$(sed -n 's/^greet_target(\([^ ]*\) .*/\1/p' "$work/src/cmake/targets.cmake")
# built FOLDER: the targets of the table that a configured build folder builds
built() {
	cmake --build "$1" --target help | sed -n 's/^\.\.\. \([^ ]*\)$/\1/p' | grep -xF "$names" | sort
}
cmake -S "$work/src" -B "$work/reference" -DBUILD_TESTING=OFF -DGREET_BUILD_TARGETS=all \
	>"$work/reference.log" 2>&1 || fail "the configure of all targets failed: $(tail -n 20 "$work/reference.log")"
reference=$(built "$work/reference")

# NAME|PACKAGES hidden|PATHS hidden|TARGETS left out (the first one the release names)|
# what configure says of each (ERE, without |)|whether the rest are built
cases="lld|lld lld-14||windows-arm64|its linker and C library, by /usr/bin/clang\+\+ fails: clang: error: invalid linker name in argument '-fuse-ld=lld', not installed: lld|build
llvm-dlltool||/usr/lib/llvm-14/bin/llvm-dlltool /usr/bin/llvm-dlltool|windows-arm64|llvm-dlltool \(beside /usr/lib/llvm-14/bin/clang\) is not found|
mingw-w64-headers||/usr/share/mingw-w64/include|windows windows-x86_64 windows-arm64|its compiler /usr/bin/[^ ]*\+\+, with its headers fails: .*fatal error: |
i686-headers||/usr/i686-w64-mingw32/include|windows|its compiler /usr/bin/i686-w64-mingw32-g\+\+, with its headers fails: .*No such file|
x86-64-headers||/usr/x86_64-w64-mingw32/include|windows-x86_64|its compiler /usr/bin/x86_64-w64-mingw32-g\+\+, with its headers fails: .*No such file|
cross-g++|g++-aarch64-linux-gnu||linux-aarch64|its compiler aarch64-linux-gnu-g\+\+ is not found, not installed: g\+\+-aarch64-linux-gnu|
no-dpkg||/usr/bin/dpkg /usr/bin/dpkg-query /usr/bin/ld.lld /usr/lib/llvm-14/bin/ld.lld|windows-arm64|its linker and C library, by /usr/bin/clang\+\+ fails: clang: error: invalid linker name in argument '-fuse-ld=lld'|"
# Each case, in a mount namespace of its own: configure of all (exit 2 where it fails),
# the build's targets (3), the build (4), and the release's configure, which must
# refuse (5 where it does not).
probe_all() {
	printf '%s\n' "$cases" | {
		while IFS='|' read -r name packages paths targets said build; do
			mkdir "$work/$name"
			# shellcheck disable=SC2016 # the inner sh expands them
			unshare -m --propagation private sh -c '
				. "$1/hide.sh"
				[ -z "$3" ] || hide $3 >/dev/null 2>&1 || exit 1
				[ -z "$4" ] || conceal $4 || exit 1
				cd "$2"
				cmake -S ../src -B b -DBUILD_TESTING=OFF -DGREET_BUILD_TARGETS=all >all.log 2>&1 || exit 2
				cmake --build b --target help >help.log 2>&1 || exit 3
				[ -z "$5" ] || cmake --build b >build.log 2>&1 || exit 4
				! cmake -S ../src -B b -DGREET_REQUIRE_ALL_TARGETS=ON >release.log 2>&1 || exit 5
			' sh "$here" "$work/$name" "$packages" "$paths" "$build" && echo 0 >"$work/$name.rc" || echo $? >"$work/$name.rc" &
		done
		wait
	}
}
probe_all &

# a row of its own beside windows-x86_64, on its triple, built by clang: in a scratch copy
# of the tree, before the table's rows are summed up
clang=$work/clang
cp -R "$work/src" "$clang"
awk '/^# Where a row.s C library of another release/ && !done {
	print "greet_target(windows-x86_64-clang SYSTEM Windows TRIPLE x86_64-w64-mingw32 CXX clang++"
	print "  RC llvm-windres-14 PROCESSOR x86_64 LIBC none ARCHIVE win64-clang WINGET x64 SCOOP 64bit"
	print "  KIND 64-bit PE IMAGE_FILE_MACHINE_AMD64 WINDOWS 5.2 \"Windows XP x64 Edition or Server 2003\""
	print "  RUNS_ON \"64-bit Windows\" ZIP_FOR \"64-bit Windows on x86-64 processors\" UNDER \"Wine 8\""
	print "  RUNNER /usr/lib/wine/wine64 WINEARCH win64 NEEDS clang lld llvm llvm-14 mingw-w64-common wine64 wine)"
	done = 1 }
	{ print }' "$work/src/cmake/targets.cmake" >"$work/targets.cmake"
mv "$work/targets.cmake" "$clang/cmake/targets.cmake"
{ cmake -S "$clang" -B "$clang/b" -DBUILD_TESTING=OFF "-DGREET_BUILD_TARGETS=windows-x86_64;windows-x86_64-clang" &&
	cmake --build "$clang/b" --target windows-x86_64 windows-x86_64-clang; } >"$work/clang.log" 2>&1 &&
	echo 0 >"$work/clang.rc" || echo $? >"$work/clang.rc" &
wait
[ "$(cat "$work/clang.rc")" = 0 ] ||
	fail "the build of windows-x86_64 and windows-x86_64-clang failed: $(grep -i -A 8 error "$work/clang.log" | head -n 30)"

# (a function's arguments, as an assignment's would, do not end the check where a grep
# inside them finds nothing)
add() { failed="$failed
$*"; }
: >"$work/failed"
printf '%s\n' "$cases" | while IFS='|' read -r name packages paths targets said build; do
	failed=""
	rc=$(cat "$work/$name.rc")
	log=$work/$name/all.log
	case $rc in
	0) ;;
	1) add "$name: its tools could not be hidden" ;;
	2) add "$name: the configure of all targets failed: $(tail -n 20 "$log")" ;;
	3) add "$name: the build folder lists no targets: $(tail -n 5 "$work/$name/help.log")" ;;
	4) add "$name: the build of the other targets failed: $(grep -i -A 8 error "$work/$name/build.log" | head -n 30)" ;;
	5) add "$name: the release's configure did not refuse: $(tail -n 20 "$work/$name/release.log")" ;;
	*) add "$name: ended with $rc" ;;
	esac
	rest=$(echo "$reference" | grep -vxF "$(echo "$targets" | tr ' ' '\n')") || true
	if [ "$rc" = 0 ] || [ "$rc" = 5 ]; then
		for target in $targets; do
			grep -qE "^-- $said.* \($target needs .*\): its cases are skipped\$" "$log" ||
				add "$name: configure does not leave out $target, naming the tool: $(grep -E "Trying|skipped|$target" "$log")"
		done
		[ "$(built "$work/$name/b" 2>/dev/null)" = "$rest" ] ||
			add "$name: the build does not take every target but $targets: $(built "$work/$name/b" | tr '\n' ' ') (here: $(echo "$reference" | tr '\n' ' '))"
	fi
	if [ "$rc" = 0 ]; then
		first=${targets%% *}
		tr '\n' ' ' <"$work/$name/release.log" | sed 's/  */ /g' | grep -qE "CMake Error .*$first cannot be built here: $said" ||
			add "$name: the release's configure refuses, but not for $first's tool: $(grep -A 6 'CMake Error' "$work/$name/release.log")"
	fi
	if [ "$rc" = 0 ] && [ -n "$build" ]; then
		for row in $rest; do
			[ -f "$work/$name/b/$row/greet" ] || [ -f "$work/$name/b/$row/greet.exe" ] ||
				add "$name: the build made no greet of $row"
		done
	fi
	[ -n "$failed" ] || echo "$name: $targets left out, the tool named; the rest taken; the release refuses"
	printf '%s' "$failed" >>"$work/failed"
done
failed=$(cat "$work/failed" 2>/dev/null || true)
# A tool gone since the last configure: the next one tries that row again, and no other,
# whose probes are kept.
# shellcheck disable=SC2016 # the inner sh expands them
unshare -m --propagation private sh -c '. "$1/hide.sh" && conceal /usr/bin/ld.lld /usr/lib/llvm-14/bin/ld.lld &&
	cmake -S "$2/src" -B "$2/reference"' sh "$here" "$work" >"$work/again.log" 2>&1 ||
	add "configure again, with lld gone since, failed: $(tail -n 20 "$work/again.log")"
tried=$(sed -n "s/^-- Trying \(.*\)'s tools\$/\1/p" "$work/again.log" | tr '\n' ' ')
if [ "$tried" = "windows-arm64 " ] && grep -q "^-- its linker .*invalid linker name.*(windows-arm64 needs" "$work/again.log"; then
	echo "lld gone since: configure tries windows-arm64 again, and leaves it out; the other rows' probes are kept"
else
	add "lld gone since the last configure: configure tried ${tried:-none}: $(grep 'windows-arm64' "$work/again.log")"
fi
# its compiler as its own build knows it, and the other row's
compiler() { sed -n 's/^set(CMAKE_CXX_COMPILER_ID "\(.*\)")$/\1/p' "$clang/b/$1"/CMakeFiles/*/CMakeCXXCompiler.cmake; }
if [ "$(compiler windows-x86_64-clang)" = Clang ] && [ "$(compiler windows-x86_64)" = GNU ]; then
	echo "windows-x86_64-clang: built by clang, and windows-x86_64 beside it by g++"
else
	add "windows-x86_64-clang is built by $(compiler windows-x86_64-clang), windows-x86_64 by $(compiler windows-x86_64)"
fi
[ -z "$failed" ] || fail "$failed"
