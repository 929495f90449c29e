#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures the packages the build made hold what they should, each path once and with
# fixed modes, and credit the C library that the static greet carries; that the .deb
# declares it (Built-Using), passes lintian and installs, runs and removes cleanly with
# dpkg (in a scratch root, so the machine is not touched); that the .zip is what a
# Windows user needs; and that SHA256SUMS covers them all. What cannot be checked here
# is named, and the check is then skipped.
set -eu
build=$(cd "$1" && pwd)
[ -f "$build/package.conf" ] || { echo "no packages are made of a build that is not linked against musl: skipped"; exit 77; }
. "$build/package.conf"
cd "$build/packages"
fail() { echo "$*"; exit 1; }
skipped=""
skip() { skipped="$skipped; $*"; }
# "MODE PATH" for each entry of a listing by tar -tv or dpkg-deb -c, in its order.
modes() { awk '{ sub(/^\.\//, "", $NF); sub(/\/$/, "", $NF); if ($NF != "") print $1, $NF }'; }
# The listing sorted by path; fails if a path is there twice.
sorted() {
	listed=$(modes)
	twice=$(echo "$listed" | awk '{ print $2 }' | sort | uniq -d)
	[ -z "$twice" ] || fail "listed twice: $twice"
	echo "$listed" | sort -k2
}

set -- greet-"$version"-Linux-"$(uname -m)".tar.gz
[ -f "$1" ] || fail "no $1 in $build/packages: make the packages first (cmake --build $build --target packages)"
got=$(tar -tvzf "$1" | sorted)
top=${1%.tar.gz}
want="drwxr-xr-x $top/bin
-rwxr-xr-x $top/bin/greet
drwxr-xr-x $top/share
drwxr-xr-x $top/share/doc
drwxr-xr-x $top/share/doc/greet
-rw-r--r-- $top/share/doc/greet/LICENSE
-rw-r--r-- $top/share/doc/greet/LICENSE.musl
drwxr-xr-x $top/share/man
drwxr-xr-x $top/share/man/man1
-rw-r--r-- $top/share/man/man1/greet.1.gz"
[ "$got" = "$want" ] || fail "$(printf 'tar.gz holds:\n%s\nwanted:\n%s' "$got" "$want")"
tar -xzOf "$1" "$top/share/doc/greet/LICENSE.musl" | cmp -s - "$libc_notice" ||
	fail "the .tar.gz's LICENSE.musl is not musl's notice ($libc_notice)"

set -- greet_*.deb
if [ ! -f "$1" ]; then
	command -v dpkg-deb >/dev/null && fail "no .deb, though dpkg-deb is installed"
	skip "dpkg-deb is not installed, so there is no .deb"
else
	deb=$1
	[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong Architecture"
	[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong Version: $(dpkg-deb -f "$deb" Version)"
	[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "a static program depends on nothing: $(dpkg-deb -f "$deb" Depends)"
	libc=$(dpkg -S "$libc_archive" | sed "s/: .*//")
	built_using=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$libc")
	[ "$(dpkg-deb -f "$deb" Built-Using)" = "$built_using" ] ||
		fail "Built-Using is '$(dpkg-deb -f "$deb" Built-Using)', not '$built_using'"
	got=$(dpkg-deb -c "$deb" | sorted)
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
	copyright=$(cat "$root/usr/share/doc/greet/copyright")
	notice=$(sed -e 's/^$/./' -e 's/^/ /' "$libc_notice")
	case $copyright in
	*" $built_using, whose copyright and licenses follow"*"$notice"*) ;;
	*) fail "the .deb's copyright does not credit $built_using with its notice ($libc_notice)" ;;
	esac
	# greet outlives its reader, so timeout is what ends it
	[ "$(timeout 2 "$root/usr/bin/greet" | head -c 12)" = "Hello......" ] || fail "installed greet does not greet"
	dpkg -r greet >/dev/null
	left=$(cd "$root" && find usr -type f 2>/dev/null || true)
	[ -z "$left" ] || fail "left after removal: $left"
fi

set -- greet-"$version"-win32.zip
if [ "$windows" = 1 ]; then
	[ -f "$1" ] || fail "no $1, though greet.exe was built"
	[ "$(cmake -E tar tf "$1" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt greet.exe " ] ||
		fail "zip should hold greet.exe, README.txt and LICENSE.txt: $(cmake -E tar tf "$1")"
	dir=$(mktemp -d)
	(cd "$dir" && cmake -E tar xf "$OLDPWD/$1")
	for txt in README.txt LICENSE.txt; do
		[ "$(tr -cd '\n' <"$dir/$txt" | wc -c)" = "$(tr -cd '\r' <"$dir/$txt" | wc -c)" ] ||
			fail "$txt does not end its lines in CR LF"
	done
	head -n 1 "$dir/README.txt" | grep -q "^greet $version for Windows" || fail "README.txt is not of version $version"
	rm -rf "$dir"
else
	skip "greet.exe was not built (mingw-w64 is not installed), so there is no .zip"
fi

# Every package, and nothing else, with its checksum.
[ "$(awk '{ print $2 }' SHA256SUMS | tr '\n' ' ')" = "$(ls greet[-_]* | tr '\n' ' ')" ] ||
	fail "SHA256SUMS does not list every package: $(cat SHA256SUMS)"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not match the packages"
[ -z "$skipped" ] || { echo "skipped: ${skipped#; }"; exit 77; }
