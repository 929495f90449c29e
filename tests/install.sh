#!/bin/sh
# Ensures cmake --install lays out the program, its man page and its README, and
# nothing that is only for tests.
set -eu
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
cmake --install "$build" --prefix "$dest/usr" >/dev/null
got=$(cd "$dest" && find . -type f | sort)
want="./usr/bin/greet
./usr/share/doc/greet/README.md
./usr/share/man/man1/greet.1"
[ "$got" = "$want" ] || { printf 'installed:\n%s\nwanted:\n%s\n' "$got" "$want"; exit 1; }
# greet outlives its reader, so timeout is what ends it
[ "$(timeout 2 "$dest/usr/bin/greet" | head -c 12)" = "Hello......" ]
