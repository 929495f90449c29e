#!/bin/sh
# Ensures the packages hold what they should, and that the .deb installs, runs and
# removes cleanly with dpkg (in a scratch root, so the machine is not touched).
set -eu
build=$1
cmake --build "$build" --target packages >/dev/null
cd "$build/packages"
fail() { echo "$*"; exit 1; }

deb=$(ls greet_*.deb)
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong Architecture"
[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "a static program depends on nothing: $(dpkg-deb -f "$deb" Depends)"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg() { command dpkg --root="$root" --force-not-root --force-script-chrootless "$@"; }
dpkg -i "$deb" >/dev/null
# greet outlives its reader, so timeout is what ends it
[ "$(timeout 2 "$root/usr/bin/greet" | head -c 12)" = "Hello......" ] || fail "installed greet does not greet"
[ -f "$root/usr/share/man/man1/greet.1" ] && [ -f "$root/usr/share/doc/greet/README.md" ] || fail "files missing"
dpkg -r greet >/dev/null
left=$(cd "$root" && find usr -type f 2>/dev/null || true)
[ -z "$left" ] || fail "left after removal: $left"

tar -tzf greet-*-Linux.tar.gz | grep -qx 'greet-[0-9.]*-Linux/bin/greet' || fail "tar.gz has no bin/greet"
! tar -tzf greet-*-Linux.tar.gz | grep -q quick || fail "tar.gz holds a test program"
if [ -f "$build/windows/greet.exe" ]; then
	[ "$(cmake -E tar tf greet-*-win32.zip | sort | tr '\n' ' ')" = "README.md greet.exe " ] ||
		fail "zip should hold greet.exe and README.md"
fi
