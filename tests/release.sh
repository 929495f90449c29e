#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures the releaser's one command, cmake --workflow --preset release, run on a clean
# clone, makes a release of every target of the table: each has its build, and its
# .tar.gz or .zip, signed for in SHA256SUMS; and that a machine without one of them
# refuses to make it rather than leave it out.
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
# the targets that build, as the table's own listing of them gives them (those that run
# another's build pack nothing of their own)
rows=$(cmake -P cmake/table.cmake readme | awk -F'|' 'NR > 2 && $3 !~ /build/ { gsub(/[` ]/, "", $2); print $2 }')
packed=$(grep -v -- '-Source\.tar\.gz$' "$out/packages/SHA256SUMS" | grep -cE '\.(tar\.gz|zip)$')
[ "$packed" -eq "$(echo "$rows" | wc -l)" ] ||
	fail "the release has $packed .tar.gz and .zip files for the table's $(echo $rows): $(cat "$out/packages/SHA256SUMS")"
for name in $rows; do
	[ "$name" = linux ] || [ -f "$out/$name/CMakeCache.txt" ] || fail "the release has no build of $name"
done
echo "the release packs each of $(echo $rows)"
# and the sources, which the PKGBUILD builds, with this machine's pacman package
grep -qE '^[0-9a-f]{64}  greet-[^/]*-Source\.tar\.gz$' "$out/packages/SHA256SUMS" ||
	fail "the release has no source archive: $(cat "$out/packages/SHA256SUMS")"
if command -v makepkg >/dev/null; then
	for f in 'pkgbuild/PKGBUILD' 'pkgbuild/\.SRCINFO' "-1-$(uname -m)\.pkg\.tar\.zst"; do
		grep -qE -- "$f\$" "$out/packages/SHA256SUMS" || fail "the release has no $f: $(cat "$out/packages/SHA256SUMS")"
	done
	echo "the release has the source archive, the PKGBUILD and its .SRCINFO, and this machine's pacman package"
else
	skip "makepkg is not installed: the release has no PKGBUILD"
fi
# a target that cannot be built here is refused, not left out
if command -v unshare >/dev/null && [ "$(id -u)" -eq 0 ]; then
	rm -rf "$out"
	unshare -m --propagation private sh -c '. "$1/hide.sh" && hide mingw-w64-common >/dev/null 2>&1 &&
		cmake --workflow --preset release' sh "$here" >"$work/log" 2>&1 &&
		fail "the release workflow went on without mingw-w64-common"
	# (hidden with it is all that needs it: the mingw-w64 compilers of the x86 rows)
	grep -qE "windows(-x86_64|-arm64)? cannot be built here: not installed: .*(mingw-w64)" "$work/log" ||
		fail "the release workflow failed without saying which target wants mingw-w64-common: $(tail -n 20 "$work/log")"
	echo "without mingw-w64-common, the release workflow refuses and says why"
else
	skip "hiding a package takes root and unshare: a release without a target is not tried"
fi
[ -z "$skipped" ] || { echo "skipped${skipped}"; exit 77; }
