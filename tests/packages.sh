#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures the packages that the build made hold what they should for every target,
# each path once and with fixed modes, and credit the C library that the static greet
# carries. Each .deb declares it (Built-Using, checked against Debian's own record of
# that musl-dev), holds a program of its Architecture (checked against Debian's own
# description of that architecture), passes lintian, and installs, runs under its runner
# and removes cleanly with dpkg (in a scratch root, so the machine is not touched); each
# .zip is what a Windows user needs; SHA256SUMS covers them all.
# usage: packages.sh MUSL-NOTICE PACKAGE... (a .tar.gz as TGZ=ARCH, the Debian
# architecture of its program; a .deb as DEB=RUNNER: empty where this kernel runs it,
# "none" where its runner is not installed; SHA256SUMS last)
set -eu
notice=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/first-line.sh"
fail() { echo "$*"; exit 1; }
skipped=""
skip() { skipped="$skipped; $*"; }
# "MODE PATH" for each entry of a listing by tar -tv or dpkg-deb -c, sorted by path;
# fails if a path is there twice.
sorted() {
	listed=$(awk '{ sub(/^\.\//, "", $NF); sub(/\/$/, "", $NF); if ($NF != "") print $1, $NF }')
	twice=$(echo "$listed" | awk '{ print $2 }' | sort | uniq -d)
	[ -z "$twice" ] || fail "listed twice: $twice"
	echo "$listed" | LC_ALL=C sort -k2
}
# The same listing, or a failure that shows both.
holds() { # PACKAGE GOT WANT
	[ "$2" = "$3" ] || fail "$(printf '%s holds:\n%s\nwanted:\n%s' "$1" "$2" "$3")"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root

# The Debian architecture that an ELF executable is for, by its header and Debian's
# own description of each architecture (dpkg-architecture): its GNU processor, word
# size, byte order and, on ARM, float ABI.
elf_is() { # EXECUTABLE ARCH
	header=$(readelf -h "$1")
	field() { echo "$header" | sed -n "s/^ *$1: *//p"; }
	case $(field Machine) in
	"Advanced Micro Devices X86-64") cpu=x86_64 ;;
	"Intel 80386") cpu=i686 ;;
	AArch64) cpu=aarch64 ;;
	ARM) cpu=arm ;;
	"IBM S/390") cpu=s390x ;;
	PowerPC64) cpu=powerpc64le ;;
	*) cpu="unknown ($(field Machine))" ;;
	esac
	bits=$(field Class | sed 's/ELF//')
	endian=$(field Data | sed 's/.*\(little\|big\) endian.*/\1/')
	q() { dpkg-architecture -a "$2" -q "$1" 2>/dev/null; }
	[ "$cpu" = "$(q DEB_HOST_GNU_CPU "$2")" ] && [ "$bits" = "$(q DEB_HOST_ARCH_BITS "$2")" ] &&
		[ "$endian" = "$(q DEB_HOST_ARCH_ENDIAN "$2")" ] || return 1
	[ "$cpu" != arm ] && return 0
	case $(field Flags) in *hard-float*) abi=eabihf ;; *) abi=eabi ;; esac
	[ "$abi" = "$(q DEB_HOST_ARCH_ABI "$2")" ]
}

# The program in a package is of the architecture it should be, where that can be told.
program_is() { # PACKAGE PROGRAM ARCH
	if ! command -v dpkg-architecture >/dev/null || ! command -v readelf >/dev/null; then
		skip "dpkg-architecture (dpkg-dev) or readelf (binutils) is not installed: no program is checked against its architecture"
	elif [ -z "$3" ]; then
		skip "dpkg is not installed: $1's architecture is not known"
	else
		elf_is "$2" "$3" || fail "$1: its greet is not a program for $3: $(readelf -h "$2")"
	fi
}

check_tgz() { # TGZ ARCH
	top=$(basename "$1" .tar.gz)
	tar -xzOf "$1" "$top/bin/greet" >"$work/greet"
	program_is "$1" "$work/greet" "$2"
	holds "$1" "$(tar -tvzf "$1" | sorted)" "$(sh "$here/installed.sh" t "$top")"
	tar -xzOf "$1" "$top/share/doc/greet/LICENSE.musl" | cmp -s - "$notice" ||
		fail "$1's LICENSE.musl is not musl's notice ($notice)"
	tar -xzOf "$1" "$top/README" | head -n 1 | grep -q "^greet $version for Linux" ||
		fail "$1's README is not of version $version"
}

check_deb() { # DEB RUNNER
	deb=$1 arch=$(dpkg-deb -f "$1" Architecture)
	[ "${deb##*/}" = "greet_${version}_$arch.deb" ] || fail "$deb: Architecture $arch, Version $(dpkg-deb -f "$deb" Version)"
	[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: wrong Version"
	[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "$deb: a static program depends on nothing: $(dpkg-deb -f "$deb" Depends)"
	dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/greet >"$work/greet"
	program_is "$deb" "$work/greet" "$arch"
	built_using=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "musl-dev:$arch")
	[ "$(dpkg-deb -f "$deb" Built-Using)" = "$built_using" ] ||
		fail "$deb: Built-Using is '$(dpkg-deb -f "$deb" Built-Using)', not that of musl-dev:$arch, '$built_using'"
	holds "$deb" "$(dpkg-deb -c "$deb" | sorted)" "$(sh "$here/installed.sh" d usr)"
	rm -rf "$root" && mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
	: >"$root/var/lib/dpkg/status"
	dpkg="dpkg --root=$root --force-not-root --force-script-chrootless --force-architecture"
	$dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "$deb does not install: $(cat "$work/dpkg.log")"
	copyright=$(cat "$root/usr/share/doc/greet/copyright")
	credit=$(sed -e 's/^$/./' -e 's/^/ /' "$notice")
	case $copyright in
	*" $built_using, whose copyright and licenses follow"*"$credit"*) ;;
	*) fail "$deb's copyright does not credit $built_using with its notice ($notice)" ;;
	esac
	case $2 in
	none) skip "the runner of $arch is not installed: the installed greet of $deb is not run" ;;
	*) [ "$(first_line $2 "$root/usr/bin/greet")" = "Hello......" ] || fail "the greet of $deb does not greet" ;;
	esac
	$dpkg -r greet >/dev/null
	left=$(cd "$root" && find usr -type f 2>/dev/null || true)
	[ -z "$left" ] || fail "left after removal of $deb: $left"
}

# The processor a PE image is for: the Machine field of the header that the offset at
# 0x3c points to, as four hex digits (014c x86, 8664 x86-64, aa64 ARM64).
pe_machine() {
	pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
	[ "$(od -An -tx1 -j"$pe" -N4 "$1" | tr -d ' ')" = 50450000 ] || { echo "no PE header"; return; }
	od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' '
}

# A .zip: greet.exe with a README and the license for Windows users, of the Windows its
# name says: win32, win64 or win-arm64.
check_zip() {
	case ${1%.zip} in
	*-win32) machine=014c kind=32-bit oldest="Windows NT 4.0" ;;
	*-win64) machine=8664 kind=64-bit oldest="Windows XP x64 Edition or Server 2003" ;;
	*-win-arm64) machine=aa64 kind="64-bit ARM64" oldest="Windows 10 on ARM" ;;
	*) fail "$1: not a .zip of a known Windows" ;;
	esac
	[ "$(cmake -E tar tf "$1" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt greet.exe " ] ||
		fail "$1 should hold greet.exe, README.txt and LICENSE.txt: $(cmake -E tar tf "$1")"
	rm -rf "$root" && mkdir -p "$root"
	(cd "$root" && cmake -E tar xf "$1")
	for txt in README.txt LICENSE.txt; do
		[ "$(tr -cd '\n' <"$root/$txt" | wc -c)" = "$(tr -cd '\r' <"$root/$txt" | wc -c)" ] ||
			fail "$1: $txt does not end its lines in CR LF"
	done
	head -n 1 "$root/README.txt" | grep -q "^greet $version for Windows" || fail "$1: README.txt is not of version $version"
	[ "$(pe_machine "$root/greet.exe")" = $machine ] ||
		fail "$1: greet.exe is not for machine $machine: $(pe_machine "$root/greet.exe")"
	grep -q "is a $kind console program" "$root/README.txt" || fail "$1: README.txt is not the $kind one's"
	grep -q "asks for $oldest or later" "$root/README.txt" || fail "$1: README.txt does not ask for $oldest"
}

debs="" names=""
for arg; do
	p=${arg%%=*}
	[ -f "$p" ] || fail "no $p: make the packages first (cmake --build BUILD --target packages)"
	case ${p##*/} in
	greet-*.tar.gz) version=${p##*/greet-} version=${version%%-*}; check_tgz "$p" "${arg#*=}" ;;
	greet_*.deb) version=${p##*/greet_} version=${version%%_*}; check_deb "$p" "${arg#*=}"; debs="$debs $p" ;;
	greet-*.zip) version=${p##*/greet-} version=${version%%-*}; check_zip "$p" ;;
	SHA256SUMS) sums=$p; continue ;;
	*) fail "not a package: $p" ;;
	esac
	names="$names ${p##*/}"
done
if command -v lintian >/dev/null; then
	complaints=$(lintian $debs 2>&1 | grep -E '^[EW]: ' || true)
	[ -z "$complaints" ] || fail "lintian: $complaints"
else
	skip "lintian is not installed"
fi

# Every package, and nothing else, with its checksum.
cd "$(dirname "$sums")"
[ "$(awk '{ print $2 }' SHA256SUMS | sort | tr '\n' ' ')" = "$(echo $names | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
	fail "SHA256SUMS does not list every package: $(cat SHA256SUMS)"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not match the packages"
[ -z "$skipped" ] || { echo "skipped: $(echo "${skipped#; }" | sed "s/; /\n/g" | sort -u | paste -sd ";" -)"; exit 77; }
