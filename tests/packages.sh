#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures the packages the build made hold what they should, with fixed modes; that
# the .deb passes lintian and installs, runs and removes cleanly with dpkg (in a
# scratch root, so the machine is not touched); and that the .zip is what a Windows
# user needs. What cannot be checked here is named, and the check is then skipped.
set -eu
build=$(cd "$1" && pwd)
cd "$build/packages"
fail() { echo "$*"; exit 1; }
skipped=""
skip() { skipped="$skipped; $*"; }
# "MODE PATH" for each entry of a listing by tar -tv or dpkg-deb -c, sorted by path.
modes() { awk '{ sub(/^\.\//, "", $NF); sub(/\/$/, "", $NF); print $1, $NF }' | sort -u -k2; }

set -- greet-*-Linux.tar.gz
[ -f "$1" ] || fail "no .tar.gz in $build/packages: make the packages first (cmake --build $build --target packages)"
got=$(tar -tvzf "$1" | modes)
top=${1%.tar.gz}
want="drwxr-xr-x $top/bin
-rwxr-xr-x $top/bin/greet
drwxr-xr-x $top/share
drwxr-xr-x $top/share/doc
drwxr-xr-x $top/share/doc/greet
-rw-r--r-- $top/share/doc/greet/LICENSE
drwxr-xr-x $top/share/man
drwxr-xr-x $top/share/man/man1
-rw-r--r-- $top/share/man/man1/greet.1.gz"
[ "$got" = "$want" ] || fail "$(printf 'tar.gz holds:\n%s\nwanted:\n%s' "$got" "$want")"

set -- greet_*.deb
if [ ! -f "$1" ]; then
	command -v dpkg >/dev/null && fail "no .deb, though dpkg is installed"
	skip "dpkg is not installed, so there is no .deb"
elif ! command -v dpkg-deb >/dev/null; then
	skip "dpkg-deb is not installed"
else
	deb=$1
	[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong Architecture"
	[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "a static program depends on nothing: $(dpkg-deb -f "$deb" Depends)"
	got=$(dpkg-deb -c "$deb" | modes)
	want="drwxr-xr-x usr
drwxr-xr-x usr/bin
-rwxr-xr-x usr/bin/greet
drwxr-xr-x usr/share
drwxr-xr-x usr/share/doc
drwxr-xr-x usr/share/doc/greet
-rw-r--r-- usr/share/doc/greet/changelog.gz
-rw-r--r-- usr/share/doc/greet/copyright
drwxr-xr-x usr/share/lintian
drwxr-xr-x usr/share/lintian/overrides
-rw-r--r-- usr/share/lintian/overrides/greet
drwxr-xr-x usr/share/man
drwxr-xr-x usr/share/man/man1
-rw-r--r-- usr/share/man/man1/greet.1.gz"
	[ "$got" = "$want" ] || fail "$(printf '.deb holds:\n%s\nwanted:\n%s' "$got" "$want")"
	if command -v lintian >/dev/null; then
		complaints=$(lintian "$deb" 2>&1 | grep -E '^[EW]: ' || true)
		[ -z "$complaints" ] || fail "lintian: $complaints"
	else
		skip "lintian is not installed"
	fi
	root=$(mktemp -d)
	trap 'rm -rf "$root"' EXIT
	mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
	: >"$root/var/lib/dpkg/status"
	dpkg() { command dpkg --root="$root" --force-not-root --force-script-chrootless "$@"; }
	dpkg -i "$deb" >/dev/null
	# greet outlives its reader, so timeout is what ends it
	[ "$(timeout 2 "$root/usr/bin/greet" | head -c 12)" = "Hello......" ] || fail "installed greet does not greet"
	dpkg -r greet >/dev/null
	left=$(cd "$root" && find usr -type f 2>/dev/null || true)
	[ -z "$left" ] || fail "left after removal: $left"
fi

set -- greet-*-win32.zip
if [ -f "$build/windows/greet.exe" ]; then
	[ -f "$1" ] || fail "no .zip, though greet.exe was built"
	[ "$(cmake -E tar tf "$1" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt greet.exe " ] ||
		fail "zip should hold greet.exe, README.txt and LICENSE.txt: $(cmake -E tar tf "$1")"
	dir=$(mktemp -d)
	(cd "$dir" && cmake -E tar xf "$OLDPWD/$1")
	for txt in README.txt LICENSE.txt; do
		[ "$(tr -cd '\n' <"$dir/$txt" | wc -c)" = "$(tr -cd '\r' <"$dir/$txt" | wc -c)" ] ||
			fail "$txt does not end its lines in CR LF"
	done
	rm -rf "$dir"
else
	skip "greet.exe was not built (mingw-w64 is not installed), so there is no .zip"
fi
[ -z "$skipped" ] || { echo "skipped: ${skipped#; }"; exit 77; }
