#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures cmake --install lays out what tests/installed.txt says, with fixed modes
# whatever the umask, and nothing that is only for tests; that the installed greet
# greets; and that the uninstall target then takes it all away again. Then, over an
# install to a prefix, an install to the same prefix under DESTDIR, stripped: it lays out
# the same there, its greet greets with no symbol table, and the uninstall target takes
# away what it put there and nothing of the install before it. An install of the
# program component alone, the build's only record of an install, is taken away too.
# And the check leaves the build's own records of its last install and of each
# component's, which the uninstall target reads, as it found them: run after an install
# of the build, the uninstall target still takes that away.
# usage: install.sh BUILD-DIR LIBC
set -eu
build=$1 libc=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check.sh"
. "$here/first-line.sh"
unset DESTDIR
# the records (install_manifest.txt, and install_manifest_COMPONENT.txt of each component
# installed alone) put back as they were, whatever becomes of the check
mkdir "$work/records"
for record in "$build"/install_manifest*.txt; do
	[ ! -f "$record" ] || cp -p "$record" "$work/records/"
done
trap 'rm -f "$build"/install_manifest*.txt
	for record in "$work/records"/*; do [ ! -f "$record" ] || cp -p "$record" "$build/"; done
	rm -rf "$work"' EXIT
if [ -z "${GREET_INSTALL_CHECK:-}" ]; then
	# the uninstall below is of this install alone, not of a component's before the check
	rm -f "$build"/install_manifest_*.txt
	cmake --install "$build" --prefix "$work/before" >/dev/null
	GREET_INSTALL_CHECK=1 sh "$0" "$@" || exit 1
	cmake --build "$build" --target uninstall >/dev/null
	left=$(find "$work/before" -type f)
	[ -z "$left" ] || fail "$(printf 'the check changed the build'\''s record of its last install: after it, the uninstall target left\n%s' "$left")"
	exit 0
fi

# laid_out TOP: what is there under TOP/usr, as installed.sh gives it
laid_out() { (cd "$1" && find usr -printf '%M %p\n' | LC_ALL=C sort -k2); }
# the license notices of the C libraries, but that of the one greet carries, if any
case $libc in
musl) others=glibc ;;
glibc-static) others=musl ;;
*) others='\(musl\|glibc\)' ;;
esac
want=$(sh "$here/installed.sh" i usr | grep -v "/LICENSE\.$others\$")
dest=$work/dest
(umask 002 && cmake --install "$build" --prefix "$dest/usr" >/dev/null)
got=$(laid_out "$dest")
[ "$got" = "$want" ] || fail "$(printf 'installed:\n%s\nwanted:\n%s' "$got" "$want")"
[ "$(first_line "$dest/usr/bin/greet")" = "Hello......" ] || fail "the installed greet does not greet"
# The uninstall target takes away every file the install put there, and greet's own
# folder, and leaves the folders that others share.
cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$dest" && find usr ! -type d -o -name greet)
[ -z "$left" ] || fail "$(printf 'left after the uninstall target:\n%s' "$left")"
[ -d "$dest/usr/bin" ] || fail "the uninstall target removed usr/bin, which is not greet's own"

# The same prefix, then under DESTDIR: the uninstall target takes the staged files alone.
cmake --install "$build" --prefix "$dest/usr" >/dev/null
stage=$work/stage
(umask 002 && DESTDIR=$stage cmake --install "$build" --prefix "$dest/usr" --strip >/dev/null)
got=$(laid_out "$stage$dest")
[ "$got" = "$want" ] || fail "$(printf 'installed under DESTDIR:\n%s\nwanted:\n%s' "$got" "$want")"
staged=$stage$dest/usr/bin/greet
[ "$(first_line "$staged")" = "Hello......" ] || fail "the greet installed under DESTDIR and stripped does not greet"
if ! command -v readelf >/dev/null; then
	echo "readelf (binutils) is not installed: the stripped greet's symbols are not looked for"
elif readelf -S -W "$staged" | grep -q '\.symtab'; then
	fail "cmake --install --strip left greet's symbol table"
fi
cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$stage$dest" && find usr ! -type d -o -name greet)
[ -z "$left" ] || fail "$(printf 'left under DESTDIR after the uninstall target:\n%s' "$left")"
got=$(laid_out "$dest")
[ "$got" = "$want" ] || fail "$(printf 'the uninstall of the install under DESTDIR left of the install before it:\n%s\nwanted:\n%s' "$got" "$want")"

# The program component alone, where it is the build's only record: the uninstall target
# takes it away.
rm -f "$build"/install_manifest*.txt
component=$work/component
cmake --install "$build" --prefix "$component/usr" --component program >/dev/null
[ -x "$component/usr/bin/greet" ] || fail "cmake --install --component program installed no usr/bin/greet"
said=$(cmake --build "$build" --target uninstall 2>&1) ||
	fail "$(printf 'the uninstall target failed after an install of the program component:\n%s' "$said")"
left=$(cd "$component" && find usr ! -type d -o -name greet)
[ -z "$left" ] || fail "$(printf 'left after the uninstall target of the program component'\''s install:\n%s' "$left")"
