#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures a build installs what it built, in the directories it was configured with, in
# builds of its own: greet built alone, as the README gives it, installs in full and
# uninstalls as tests/install.sh checks of a whole build; and with GNUInstallDirs'
# directories moved (the programs' to sbin, the data's, so the man page's and the
# docs', to data), cmake --install and this machine's packages put each file there, and
# each package's SBOM names the program where it is.
# usage: install-builds.sh SOURCE-DIR LIBC
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check.sh"
unset CMAKE_GENERATOR DESTDIR CPPFLAGS CXXFLAGS LDFLAGS
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
src=$1 libc=$2
version=$(sed -n 's/^project(greet VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
configure() { quiet cmake -S "$src" -B "$1" -DBUILD_TESTING=OFF -DGREET_WINDOWS=OFF "-DGREET_LIBC=$libc" "$@"; }

configure "$work/alone" || fail "the build of greet alone did not configure"
quiet cmake --build "$work/alone" --target greet || fail "the build of greet alone failed"
sh "$here/install.sh" "$work/alone" "$libc" || fail "greet built alone does not install as a whole build does"
echo "greet built alone installs in full"

configure "$work/dirs" -DCMAKE_INSTALL_BINDIR=sbin -DCMAKE_INSTALL_DATAROOTDIR=data ||
	fail "the build with its directories moved did not configure"
cp "$work/log" "$work/configured"
quiet cmake --build "$work/dirs" || fail "the build with its directories moved failed"
program=sbin/greet page=data/man/man1/greet.1.gz docs=data/doc/greet/LICENSE
# has WHAT PATHS WANTED...: each path wanted is among the paths, and none under bin or share
has() {
	what=$1 paths=$2
	shift 2
	for p; do echo "$paths" | grep -qxF "$p" || fail "$(printf '%s has no %s:\n%s' "$what" "$p" "$paths")"; done
	! echo "$paths" | grep -q '^\(bin\|share/man\|share/doc/greet/LICENSE\)' ||
		fail "$(printf '%s has files in the directories that were moved:\n%s' "$what" "$paths")"
}
DESTDIR=$work/stage quiet cmake --install "$work/dirs" --prefix /usr || fail "cmake --install failed"
has "cmake --install" "$(cd "$work/stage/usr" && find . -type f | sed 's|^\./||')" $program $page $docs
if grep -q "no packages are made" "$work/configured"; then
	echo "skipped: $(grep "no packages are made" "$work/configured")"
	exit 77
fi
quiet cmake --build "$work/dirs" --target packages || fail "the packages of the build with its directories moved failed"
packages=$work/dirs/packages
sbom_program() { grep -o '"ref" : "file:[^"]*"' "$1.cdx.json" | sed 's/.*"file://; s/"$//'; }
tgz=$packages/greet-$version-Linux-$(uname -m).tar.gz
has "${tgz##*/}" "$(tar -tzf "$tgz" | sed 's|^[^/]*/||')" $program $page $docs
[ "$(sbom_program "$tgz")" = "greet-$version-Linux-$(uname -m)/$program" ] ||
	fail "the SBOM of ${tgz##*/} names its program as $(sbom_program "$tgz")"
deb=$packages/greet_${version}_$(dpkg --print-architecture).deb
rpm=$packages/greet-$version-1.$(uname -m).rpm
[ ! -f "$deb" ] || has "${deb##*/}" "$(dpkg-deb -c "$deb" | awk '{ print $NF }' | sed -n 's|^\./usr/||p')" $program $page
[ ! -f "$rpm" ] || has "${rpm##*/}" "$(rpm -qlp "$rpm" | sed -n 's|^/usr/||p')" $program $page
for p in "$deb" "$rpm"; do
	[ ! -f "$p" ] || [ "$(sbom_program "$p")" = "usr/$program" ] ||
		fail "the SBOM of ${p##*/} names its program as $(sbom_program "$p")"
done
echo "with its directories moved: the install, ${tgz##*/}$([ ! -f "$deb" ] || echo ", ${deb##*/}")$([ ! -f "$rpm" ] || echo ", ${rpm##*/}")"
