#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures cmake --install lays out what tests/installed.txt says, with fixed modes
# whatever the umask, and nothing that is only for tests; that the installed greet
# greets; and that the uninstall target then takes it all away again. Then, over an
# install to a prefix, an install to the same prefix under DESTDIR, stripped: it lays out
# the same there, its greet greets with no symbol table, and the uninstall target takes
# away what it put there and nothing of the install before it. And the check leaves the
# build's own record of its last install, which the uninstall target reads, as it found
# it: run after an install of the build, the uninstall target still takes that away.
# usage: install.sh BUILD-DIR LIBC
set -eu
build=$1 libc=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check.sh"
. "$here/first-line.sh"
unset DESTDIR
record=$build/install_manifest.txt
# put back as it was, whatever becomes of the check
[ ! -f "$record" ] || cp -p "$record" "$work/record"
trap 'if [ -f "$work/record" ]; then cp -p "$work/record" "$record"; else rm -f "$record"; fi; rm -rf "$work"' EXIT
if [ -z "${GREET_INSTALL_CHECK:-}" ]; then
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
