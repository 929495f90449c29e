#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures cmake --install lays out the program, its man page and its license (and, for
# the musl build, musl's, whose code the static program carries), with fixed modes, and
# nothing that is only for tests.
# usage: install.sh BUILD-DIR LIBC
set -eu
build=$1 libc=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
(umask 002 && cmake --install "$build" --prefix "$dest/usr" >/dev/null)
got=$(cd "$dest" && find usr -printf '%M %p\n' | sort -k2)
musl=$([ "$libc" != musl ] || echo yes)
want="drwxr-xr-x usr
drwxr-xr-x usr/bin
-rwxr-xr-x usr/bin/greet
drwxr-xr-x usr/share
drwxr-xr-x usr/share/doc
drwxr-xr-x usr/share/doc/greet
-rw-r--r-- usr/share/doc/greet/LICENSE${musl:+
-rw-r--r-- usr/share/doc/greet/LICENSE.musl}
drwxr-xr-x usr/share/man
drwxr-xr-x usr/share/man/man1
-rw-r--r-- usr/share/man/man1/greet.1.gz"
[ "$got" = "$want" ] || { printf 'installed:\n%s\nwanted:\n%s\n' "$got" "$want"; exit 1; }
# greet outlives its reader, so timeout is what ends it
[ "$(timeout 2 "$dest/usr/bin/greet" | head -c 12)" = "Hello......" ]
