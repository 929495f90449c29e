#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures the machines newcomers have build greet: each made from this one by hiding
# Debian packages in a private mount namespace (hide.sh), each given the README's build
# command, which must print the line, and the test command's build (the ci preset,
# which asks for every target), which must build, with each target its machine lacks
# left out, naming the tool that fails and the package that is missing, each whose
# runner it lacks built with its cases left out and the runner's package named, and then
# run greet's cases and
# those targets' placeholders. And a user who is not root,
# with a clone in a home folder and Debian's default user PATH, runs the README's build
# command.
# usage: machines.sh SOURCE-DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/snapshot.sh"
. "$here/check.sh"
. "$here/first-line.sh"
needs_root "hiding packages takes root"
needs dpkg-query unshare setpriv
snapshot "$1" "$work/src" >/dev/null || exit $?
unset CMAKE_GENERATOR CPPFLAGS CXXFLAGS LDFLAGS GREET_ROOTS
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# hide.sh's folders, and the builds' scratch files, go with the work folder
mkdir "$work/tmp"
export TMPDIR="$work/tmp"

# What any target of the table needs, but this machine's compiler and tools: a
# newcomer's machine has g++ and CMake, and none of the rest unless it says so.
host="g++ binutils strace valgrind"
every=$(cmake -P "$work/src/cmake/list-targets.cmake" packages | tr ' ' '\n' | grep -vxF "$(echo $host | tr ' ' '\n')")
every="$every musl musl-tools clang-14 lld-14"

# machine NAME KEEP EXTRA EXPECT...: hides every package above but KEEP, and EXTRA too;
# each EXPECT (TARGET:PACKAGE) is a target configure must leave out for want of PACKAGE,
# or (+TARGET:PACKAGE) one it builds, leaving out its cases, whose runner wants PACKAGE
machine() {
	name=$1 keep=$2 extra=$3
	shift 3
	hidden=$(echo "$every $extra" | tr ' ' '\n' | grep -vxF "$(echo "x $keep" | tr ' ' '\n')" | sort -u | tr '\n' ' ')
	cp -R "$work/src" "$work/$name"
	(
		cd "$work/$name"
		unshare -m --propagation private sh -c '
			. "$1/hide.sh" && . "$1/first-line.sh" && shift && hide "$@" >/dev/null 2>&1 || exit 1
			{ cmake --preset default && cmake --build --preset default; } >readme.log 2>&1 || exit 2
			[ "$(first_line build/greet)" = Hello...... ] || exit 3
			{ cmake --preset ci && cmake --build --preset ci; } >ci.log 2>&1 || exit 4
			# and its cases of greet, and the placeholders of the targets it left out
			ctest --preset ci -R "^linux\.Greet\.|\.not-built\$|\.not-run\$" >ctest.log 2>&1 || exit 5
		' "$work/$name" "$here" $hidden && echo 0 >"$work/$name.rc" || echo $? >"$work/$name.rc"
	) &
	expect="$expect $(for e; do printf ' %s=%s' "$name" "$e"; done)"
}
expect=""
machine host-compiler-alone "" "" windows-arm64:clang windows:g++-mingw-w64-i686 linux-aarch64:g++-aarch64-linux-gnu
machine clang-and-lld "clang lld llvm llvm-14 clang-14 lld-14" "" windows-arm64:mingw-w64-common
machine clang-without-lld "clang llvm llvm-14 clang-14 mingw-w64-common" "" windows-arm64:lld
machine cross-without-musl "g++-aarch64-linux-gnu qemu-user-static" "" linux-aarch64:musl-dev:arm64
machine wine-without-32-bit "g++-mingw-w64-i686 mingw-w64-common wine wine64" "wine32:i386 libwine:i386" +windows:wine32:i386
machine no-qemu "g++-aarch64-linux-gnu musl-dev:arm64 clang lld llvm llvm-14 clang-14 lld-14 mingw-w64-common debootstrap" \
	"" +linux-aarch64:qemu-user-static +windows-arm64:qemu-user-static
# without make, the presets' generator has no build program: CMake says so
cp -R "$work/src" "$work/no-make"
(cd "$work/no-make" && unshare -m --propagation private sh -c '. "$0/hide.sh" && hide make >/dev/null 2>&1 &&
	cmake --preset default' "$here" >readme.log 2>&1) &
# a user who is not root, with a clone in a home folder, and Debian's default user PATH
home=$(mktemp -d /home/greet-machines.XXXXXX 2>/dev/null || mktemp -d /var/tmp/greet-machines.XXXXXX)
trap 'rm -rf "$work" "$home"' EXIT
git -c advice.detachedHead=false clone -q "$work/src" "$home/greet"
chown -R nobody "$home"
(cd "$home/greet" && env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
	setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c \
	'{ cmake --preset default && cmake --build --preset default; } >readme.log 2>&1' &&
	[ "$(first_line "$home/greet/build/greet")" = Hello...... ] && echo 0 >"$work/user.rc" ||
	echo $? >"$work/user.rc") &
wait

say() { # NAME RC: what a machine's exit code says
	case $2 in
	1) echo "$1: its packages could not be hidden" ;;
	2) echo "$1: the README's build command failed: $(tail -n 15 "$work/$1/readme.log")" ;;
	3) echo "$1: the README's build command built a greet that does not print the line" ;;
	4) echo "$1: the test command's build failed: $(grep -A 8 -i 'error' "$work/$1/ci.log" | head -n 30)" ;;
	5) echo "$1: the test command's cases failed: $(tail -n 30 "$work/$1/ctest.log")" ;;
	*) echo "$1: ended with $2" ;;
	esac
}
failed=""
# (a function's arguments, as an assignment's would, do not end the check where a grep
# inside them finds nothing)
add() { failed="$failed
$*"; }
for name in host-compiler-alone clang-and-lld clang-without-lld cross-without-musl wine-without-32-bit no-qemu; do
	rc=$(cat "$work/$name.rc")
	[ "$rc" = 0 ] || { add "$(say "$name" "$rc")"; continue; }
	echo "$name: the README's build command printed the line; the test command built, and its cases passed"
done
for e in $expect; do
	name=${e%%=*} want=${e#*=}
	target=${want%%:*} package=${want#*:}
	re=$(printf '%s' "$package" | sed 's/[.+]/\\&/g')
	[ "$(cat "$work/$name.rc")" = 0 ] || continue
	case $target in
	+*)
		target=${target#+}
		grep -qE "^  $target: its tools are found" "$work/$name/readme.log" ||
			add "$name: the plain build does not say that $target can be built: $(grep -A 12 'Not asked for' "$work/$name/readme.log")"
		grep -qE "^-- $target cannot run here: .*$re.*: it is built, and its cases are left out\$" "$work/$name/ci.log" ||
			add "$name: the test command's build does not leave out $target's cases for want of $package: $(grep 'cannot run' "$work/$name/ci.log")"
		continue ;;
	esac
	# the README's plain build lists it with what it lacks, as dpkg names it
	grep -qE "^  $target: .*not installed: (.* )?$re( |\$)" "$work/$name/readme.log" ||
		add "$name: the plain build does not say that $target wants $package: $(grep -A 12 'Not asked for' "$work/$name/readme.log")"
	# the ci preset, which asks for all, leaves it out with the reason
	grep -qE "^-- (.* )?not installed: (.* )?$re( .*)? \($target needs .*\): its cases are skipped" "$work/$name/ci.log" ||
		add "$name: the test command's build does not leave out $target for want of $package: $(grep 'not installed' "$work/$name/ci.log")"
done
if grep -q 'unable to find a build program corresponding to "Unix Makefiles"' "$work/no-make/readme.log"; then
	echo "no-make: the README's build command names the build program it lacks"
else
	add "no-make: the README's build command says: $(tail -n 5 "$work/no-make/readme.log")"
fi
if [ "$(cat "$work/user.rc")" = 0 ]; then
	echo "user: the README's build command printed the line, as a user who is not root"
else
	add "user: the README's build command failed as a user who is not root: $(tail -n 15 "$home/greet/readme.log")"
fi
[ -z "$failed" ] || fail "$failed"
