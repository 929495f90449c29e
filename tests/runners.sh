#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures a target's runner is wanted by its cases alone. On machines made from this one
# by hiding Debian packages in a private mount namespace (hide.sh), each without one kind
# of runner: the release's configure passes and its build packs the target that has lost
# its runner; a configure with the tests, as the ci preset's (no GREET_REQUIRE_ALL_TARGETS),
# builds that target, says that its cases are left out, why, and which package its runner
# wants, and registers the placeholder that says so; and with GREET_REQUIRE_ALL_TARGETS, as the
# test command's, configure refuses, naming it. One clone serves every machine, each in
# build folders of its own, and only the judged target and its packages are made.
# usage: runners.sh SOURCE-DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/snapshot.sh"
. "$here/check.sh"
needs_root "hiding packages takes root"
needs dpkg-query unshare ninja
# the targets judged below, and their runners, are those of an x86-64 machine
[ "$(dpkg --print-architecture)" = amd64 ] || { echo "the machines here are made of an amd64 one: skipped"; exit 77; }
snapshot "$1" "$work/src" >/dev/null || exit $?
unset CMAKE_GENERATOR CPPFLAGS CXXFLAGS LDFLAGS GREET_ROOTS
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
roots=/var/cache/greet/roots
# hide.sh's folders, and the builds' scratch files, go with the work folder
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
# A machine without the runners' roots: a folder with the C libraries of other releases
# alone, which build targets, not run them.
mkdir "$work/libcs-alone"
cmake -P "$work/src/cmake/list-targets.cmake" libcs | while read -r libc rest; do
	[ -z "$libc" ] || ln -s "$libc" "$work/libcs-alone/${libc##*/}"
done

# machine NAME ROOTS BUILT PACKED HIDDEN: with HIDDEN hidden (a list) and the runners'
# roots in ROOTS, the release's configure and the build of each of its packages that
# PACKED names (globs); the ci preset's configure and the build of BUILT, and its
# placeholders; then GREET_REQUIRE_ALL_TARGETS's configure, which must fail. Each step's output
# is in NAME/, and what went wrong in NAME/failed, one step after another.
machine() {
	mkdir "$work/$1"
	(
		cd "$work/src"
		unshare -m --propagation private sh -c '
			log=$2/$3 release=build/$3/release ci=build/$3/ci
			failed=$log/failed
			: >"$failed"
			. "$1/hide.sh" && hide $6 >/dev/null 2>&1 || { echo "its packages could not be hidden" >>"$failed"; exit; }
			if cmake --preset release -G Ninja -B "$release" -DGREET_ROOTS="$4" >"$log/release.log" 2>&1; then
				set -f # the globs of PACKED are matched against the release'\''s files, not here
				files=$(ninja -C "$release" -t targets all | sed -n "s|^\(packages/[^/:]*\):.*|\1|p" |
					while read -r f; do for p in $7; do case ${f#packages/} in $p) echo "$f" ;; esac; done; done)
				if [ -z "$files" ]; then
					echo "the release has no package named $7" >>"$failed"
				elif ! cmake --build "$release" --target $files >>"$log/release.log" 2>&1; then
					echo "the release'\''s packages were not made: $(tail -n 20 "$log/release.log")" >>"$failed"
				fi
			else
				echo "the release'\''s configure failed: $(grep -A 6 "CMake Error" "$log/release.log" | head -n 20)" >>"$failed"
			fi
			if cmake --preset ci -B "$ci" -DGREET_ROOTS="$4" >"$log/ci.log" 2>&1; then
				cmake --build "$ci" --target $5 >>"$log/ci.log" 2>&1 ||
					echo "the ci preset'\''s build of $5 failed: $(tail -n 20 "$log/ci.log")" >>"$failed"
				ctest --test-dir "$ci" -V -R "\\.not-run\$" >"$log/ctest.log" 2>&1 ||
					echo "the placeholders failed: $(tail -n 20 "$log/ctest.log")" >>"$failed"
				! cmake --preset ci -B "$ci" -DGREET_REQUIRE_ALL_TARGETS=ON >"$log/every.log" 2>&1 ||
					echo "with GREET_REQUIRE_ALL_TARGETS, configure went on without the runner: $(grep "cannot run here" "$log/every.log")" >>"$failed"
			else
				echo "the ci preset'\''s configure failed: $(grep -A 6 "CMake Error" "$log/ci.log" | head -n 20)" >>"$failed"
			fi
		' sh "$here" "$work" "$1" "$2" "$3" "$5" "$4"
	) &
}
# NAME:TARGET:WHY: a target that the machine builds and packs, whose cases it leaves out,
# and the package that its reason names
expect="wine32:windows:wine32:i386 qemu:linux-aarch64:qemu-user-static qemu:windows-arm64:qemu-user-static
	no-roots:windows-arm64:debootstrap no-roots:windows-wine10:debootstrap"
machine wine32 $roots windows "greet-*-win32.zip greet-*-win32.msi" "wine32:i386 libwine:i386"
machine qemu $roots linux-aarch64 \
	"greet-*-Linux-aarch64.tar.gz greet_*_arm64.deb greet-*.aarch64.rpm greet-*-aarch64.pkg.tar.zst" qemu-user-static
machine no-roots "$work/libcs-alone" windows-arm64 "greet-*-win-arm64.zip" debootstrap
wait

failed=""
add() { failed="$failed
$*"; }
for name in wine32 qemu no-roots; do
	if [ -s "$work/$name/failed" ]; then
		add "$(sed "1s/^/$name: /" "$work/$name/failed")"
	else
		echo "$name: the release packs, the ci preset builds, and GREET_REQUIRE_ALL_TARGETS refuses"
	fi
done
for e in $expect; do
	name=${e%%:*} rest=${e#*:}
	target=${rest%%:*} package=${rest#*:}
	log=$work/$name
	grep -q "^-- Generating done" "$log/ci.log" 2>/dev/null || continue
	re="$target cannot run here: .*$(printf '%s' "$package" | sed 's/[.+]/\\&/g')"
	# configure names the target and why, and its placeholder reports the same
	grep -qE "^-- $re.*: it is built, and its cases are left out\$" "$log/ci.log" ||
		add "$name: the ci preset's configure does not say that $target's cases are left out for want of $package: $(grep 'cannot' "$log/ci.log")"
	grep -qE "^[0-9]+: $re.*: its cases are left out\$" "$log/ctest.log" ||
		add "$name: $target's placeholder does not say why its cases are left out: $(grep -E "^[0-9]+: " "$log/ctest.log")"
done
# and the first such target of the table stops GREET_REQUIRE_ALL_TARGETS's configure
for e in wine32:windows:wine32:i386 qemu:linux-aarch64:qemu-user-static no-roots:windows-wine10:debootstrap; do
	name=${e%%:*} rest=${e#*:}
	target=${rest%%:*} package=${rest#*:}
	[ -f "$work/$name/every.log" ] || continue
	tr -s ' \n' '  ' <"$work/$name/every.log" | grep -qF "$target cannot run here: " ||
		add "$name: GREET_REQUIRE_ALL_TARGETS's configure refused, but not for $target's runner: $(grep -A 6 'CMake Error' "$work/$name/every.log" | head -n 12)"
	tr -s ' \n' '  ' <"$work/$name/every.log" | grep -qF "$package" ||
		add "$name: GREET_REQUIRE_ALL_TARGETS's configure does not name $package: $(grep -A 6 'CMake Error' "$work/$name/every.log" | head -n 12)"
done
# each built target's program, in both builds
for e in wine32:windows/greet.exe qemu:linux-aarch64/greet no-roots:windows-arm64/greet.exe; do
	name=${e%%:*} program=${e#*:}
	for kind in release ci; do
		[ -f "$work/src/build/$name/$kind/$program" ] || add "$name: the $kind build has no $program"
	done
done
# hide.sh's own folders go once their mounts are made: none is left in TMPDIR
left=$(find "$work/tmp" -maxdepth 1 -type d -name 'tmp.*' -empty)
[ -z "$left" ] || add "hide.sh left its folders behind: $left"
[ -z "$failed" ] || fail "$failed"
