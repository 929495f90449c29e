#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures the packages the builds made hold what they should, for every target, each
# path once and with fixed modes, and credit the C library that the static greet
# carries; that each .deb declares it (Built-Using), passes lintian and installs, runs
# (under its runner) and removes cleanly with dpkg (in a scratch root, so the machine is
# not touched); that each .zip is what a Windows user needs; and that SHA256SUMS covers
# them all. What cannot be checked here is named, and the check is then skipped.
set -eu
build=$(cd "$1" && pwd)
[ -f "$build/package.conf" ] || { echo "no packages are made of a build that is not linked against musl: skipped"; exit 77; }
. "$build/package.conf"
all_targets=$targets
out=$build/packages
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
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# The .tar.gz and the .deb of one Linux build, as its package.conf describes it.
check_linux() {
	. "$1/package.conf"
	cd "$out"
	set -- greet-"$version"-Linux-"$machine".tar.gz
	[ -f "$1" ] || fail "no $1 in $out: make the packages first (cmake --build $build --target packages)"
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
	[ "$got" = "$want" ] || fail "$(printf '%s holds:\n%s\nwanted:\n%s' "$1" "$got" "$want")"
	tar -xzOf "$1" "$top/share/doc/greet/LICENSE.musl" | cmp -s - "$libc_notice" ||
		fail "$1's LICENSE.musl is not musl's notice ($libc_notice)"

	deb=greet_${version}_$deb_arch.deb
	if ! command -v dpkg-deb >/dev/null; then
		skip "dpkg-deb is not installed, so there is no .deb"
		return
	fi
	[ -f "$deb" ] || fail "no $deb, though dpkg-deb is installed"
	[ "$(dpkg-deb -f "$deb" Architecture)" = "$deb_arch" ] || fail "$deb: wrong Architecture"
	[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: wrong Version"
	[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "$deb: a static program depends on nothing: $(dpkg-deb -f "$deb" Depends)"
	libc=$(dpkg -S "$libc_archive" | sed "s/: .*//")
	built_using=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$libc")
	[ "$(dpkg-deb -f "$deb" Built-Using)" = "$built_using" ] ||
		fail "$deb: Built-Using is '$(dpkg-deb -f "$deb" Built-Using)', not '$built_using'"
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
	[ "$got" = "$want" ] || fail "$(printf '%s holds:\n%s\nwanted:\n%s' "$deb" "$got" "$want")"
	if command -v lintian >/dev/null; then
		complaints=$(lintian "$deb" 2>&1 | grep -E '^[EW]: ' || true)
		[ -z "$complaints" ] || fail "lintian: $complaints"
	else
		skip "lintian is not installed"
	fi
	rm -rf "$root" && mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
	: >"$root/var/lib/dpkg/status"
	dpkg="dpkg --root=$root --force-not-root --force-script-chrootless --force-architecture"
	$dpkg -i "$deb" >/dev/null 2>&1 || $dpkg -i "$deb" # the foreign architecture is forced
	copyright=$(cat "$root/usr/share/doc/greet/copyright")
	notice=$(sed -e 's/^$/./' -e 's/^/ /' "$libc_notice")
	case $copyright in
	*" $built_using, whose copyright and licenses follow"*"$notice"*) ;;
	*) fail "$deb's copyright does not credit $built_using with its notice ($libc_notice)" ;;
	esac
	run=""
	if [ -n "$runner" ]; then
		run=$(command -v "$runner") || { skip "$runner is not installed: the installed greet of $deb is not run"; run=none; }
	fi
	# greet outlives its reader, so timeout is what ends it
	if [ "$run" != none ]; then
		[ "$(timeout 5 $run "$root/usr/bin/greet" | head -c 12)" = "Hello......" ] || fail "the greet of $deb does not greet"
	fi
	$dpkg -r greet >/dev/null
	left=$(cd "$root" && find usr -type f 2>/dev/null || true)
	[ -z "$left" ] || fail "left after removal of $deb: $left"
}

# The .zip of one Windows build: greet.exe with a README and the license for Windows users.
check_windows() {
	cd "$out"
	bits=$2
	set -- greet-"$version"-"$1".zip
	[ -f "$1" ] || fail "no $1, though greet.exe was built"
	[ "$(cmake -E tar tf "$1" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt greet.exe " ] ||
		fail "$1 should hold greet.exe, README.txt and LICENSE.txt: $(cmake -E tar tf "$1")"
	rm -rf "$root" && mkdir -p "$root"
	(cd "$root" && cmake -E tar xf "$out/$1")
	for txt in README.txt LICENSE.txt; do
		[ "$(tr -cd '\n' <"$root/$txt" | wc -c)" = "$(tr -cd '\r' <"$root/$txt" | wc -c)" ] ||
			fail "$1: $txt does not end its lines in CR LF"
	done
	head -n 1 "$root/README.txt" | grep -q "^greet $version for Windows" || fail "$1: README.txt is not of version $version"
	grep -q "is a $bits-bit console program" "$root/README.txt" || fail "$1: README.txt is not the $bits-bit one's"
}

check_linux "$build"
windows=""
for target in $all_targets; do
	case $target in
	windows) check_windows win32 32; windows=yes ;;
	windows-x86_64) check_windows win64 64 ;;
	*) check_linux "$build/$target" ;;
	esac
done
[ -n "$windows" ] || skip "greet.exe was not built (mingw-w64 is not installed), so there is no .zip"

# Every package, and nothing else, with its checksum.
cd "$out"
[ "$(awk '{ print $2 }' SHA256SUMS | tr '\n' ' ')" = "$(ls greet[-_]* | tr '\n' ' ')" ] ||
	fail "SHA256SUMS does not list every package: $(cat SHA256SUMS)"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not match the packages"
[ -z "$skipped" ] || { echo "skipped: ${skipped#; }"; exit 77; }
