#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures cmake --install lays out what tests/installed.txt says, with fixed modes
# whatever the umask, and nothing that is only for tests; that the installed greet
# greets; and that the uninstall target then takes it all away again.
# usage: install.sh BUILD-DIR LIBC
set -eu
build=$1 libc=$2
here=$(cd "$(dirname "$0")" && pwd)
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
(umask 002 && cmake --install "$build" --prefix "$dest/usr" >/dev/null)
got=$(cd "$dest" && find usr -printf '%M %p\n' | LC_ALL=C sort -k2)
# the license notices of the C libraries, but that of the one greet carries, if any
case $libc in
musl) others=glibc ;;
glibc-static) others=musl ;;
*) others='\(musl\|glibc\)' ;;
esac
want=$(sh "$here/installed.sh" i usr | grep -v "/LICENSE\.$others\$")
[ "$got" = "$want" ] || { printf 'installed:\n%s\nwanted:\n%s\n' "$got" "$want"; exit 1; }
. "$here/first-line.sh"
[ "$(first_line "$dest/usr/bin/greet")" = "Hello......" ] || { echo "the installed greet does not greet"; exit 1; }
# The uninstall target takes away every file the install put there, and greet's own
# folder, and leaves the folders that others share.
cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$dest" && find usr ! -type d -o -name greet)
[ -z "$left" ] || { printf 'left after the uninstall target:\n%s\n' "$left"; exit 1; }
[ -d "$dest/usr/bin" ] || { echo "the uninstall target removed usr/bin, which is not greet's own"; exit 1; }
