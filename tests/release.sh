#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures the releaser's one command, cmake --workflow --preset release, run on a clean
# clone, makes a release of every target of the table: each has its build, and a package
# of each format its row names, listed in SHA256SUMS, beside the source archive and its
# PKGBUILD; and that a machine without a target, or without a format's tool, refuses to
# make the release rather than leave it out.
# usage: release.sh SOURCE-DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/snapshot.sh"
. "$here/check.sh"
snapshot "$1" "$work/src" >/dev/null || exit $?
unset CMAKE_GENERATOR CPPFLAGS CXXFLAGS LDFLAGS
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cd "$work/src"
out=build/release
if ! cmake --workflow --preset release >"$work/log" 2>&1; then
	# a machine whose greet cannot be linked with musl makes no packages, and says why
	if grep -q "no packages are made" "$work/log"; then
		echo "$(grep -m1 "no packages are made" "$work/log" | sed "s/^-- //"): skipped"
		exit 77
	fi
	tail -n 40 "$work/log"
	fail "the release workflow failed"
fi
# The targets that build, as the table's own listing of them gives them (those that run
# another's build pack nothing of their own), and how many packages of each format they
# have: a .tar.gz, a .deb and an .rpm of each Linux one, a pacman package of each that
# Arch names, a .zip of each Windows one and an MSI of each that names its platform.
table=$(cmake -P cmake/list-targets.cmake readme | awk -F'|' 'NR > 2 && $3 !~ /build/')
rows=$(echo "$table" | awk -F'|' '{ gsub(/[` ]/, "", $2); print $2 }')
for name in $rows; do
	[ "$name" = linux ] || [ -f "$out/$name/CMakeCache.txt" ] || fail "the release has no build of $name"
done
# count PATTERN: the release's files whose names end so, the source archive and the
# source RPM aside
count() { grep -vE -- '-Source\.tar\.gz$|\.src\.rpm$' "$out/packages/SHA256SUMS" | grep -cE -- "$1\$" || true; }
for format in '.tar.gz=\.tar\.gz' '.deb=\.deb' '.rpm=\.rpm' 'pacman=\.pkg\.tar\.zst' '.zip=\.zip' \
	'MSI=\.msi'; do
	listed=${format%%=*} file=${format#*=}
	want=$(echo "$table" | F=$listed awk -F'|' 'index($6, ENVIRON["F"])' | wc -l)
	got=$(count "$file")
	[ "$got" -eq "$want" ] ||
		fail "the release has $got files of $file for the table's $want: $(awk '{ print $2 }' "$out/packages/SHA256SUMS" | grep -E -- "$file\$" | tr '\n' ' ')"
done
echo "the release packs each of $(echo $rows), in every format its row names"
# and the sources, which the PKGBUILD builds
for f in '-Source\.tar\.gz' 'pkgbuild/PKGBUILD' 'pkgbuild/\.SRCINFO'; do
	grep -qE -- "$f\$" "$out/packages/SHA256SUMS" || fail "the release has no $f: $(cat "$out/packages/SHA256SUMS")"
done
echo "the release has the source archive, and the PKGBUILD that builds it with its .SRCINFO"
# a target that cannot be built here is refused, not left out
if command -v unshare >/dev/null && [ "$(id -u)" -eq 0 ]; then
	rm -rf "$out"
	unshare -m --propagation private sh -c '. "$1/hide.sh" && hide mingw-w64-common >/dev/null 2>&1 &&
		cmake --workflow --preset release' sh "$here" >"$work/log" 2>&1 &&
		fail "the release workflow went on without mingw-w64-common"
	# (hidden with it is all that needs it: the mingw-w64 compilers of the x86 rows)
	tr -s ' \n' '  ' <"$work/log" | grep -qE "windows(-x86_64|-arm64)? cannot be built here: .*, not installed: [^(]*mingw-w64" ||
		fail "the release workflow failed without saying which target wants mingw-w64-common: $(tail -n 20 "$work/log")"
	echo "without mingw-w64-common, the release workflow refuses and says why"
	unshare -m --propagation private sh -c '. "$1/hide.sh" && hide rpm >/dev/null 2>&1 &&
		cmake --preset release' sh "$here" >"$work/log" 2>&1 &&
		fail "the release configured without rpm"
	# (CMake wraps its messages' lines)
	tr -s ' \n' '  ' <"$work/log" | grep -q "rpmbuild (rpm) is not installed: no .rpm is made, and GREET_REQUIRE_ALL_TARGETS" ||
		fail "the release refused without rpm, but not because of it: $(tail -n 20 "$work/log")"
	echo "without rpm, the release refuses and says why"
else
	skip "hiding a package takes root and unshare: a release without a target is not tried"
fi
[ -z "$skipped" ] || { echo "skipped${skipped}"; exit 77; }
