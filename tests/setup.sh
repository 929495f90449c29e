#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs, whichever are missing, Debian's packages of CMake and the build programs of
# its generators (make, which the presets' default Unix Makefiles runs, and Ninja, which
# the release checks build with too), of what every target of the table needs and of
# the tools of the release and static checks, and makes the Debian roots
# some runners live in (tests/roots.sh). Only that needs root: as root it is done, as
# another user through sudo; with neither, it names what is missing and what to run as
# root, and fails. Nothing missing, nothing is run as root.
# usage: setup.sh
set -eu
cd "$(dirname "$0")/.."
packages="cmake make ninja-build faketime libgtest-dev dpkg-dev lintian rpm rpm2cpio cpio rpmlint python3-jsonschema
	python3-yaml dh-package-notes minisign osslsigncode openssl skopeo jq podman crun catatonit groff-base mandoc
	wixl msitools
	makepkg pacman-package-manager zstd fakeroot libarchive-tools
	clang-format clang-tidy cppcheck
	$(cmake -P cmake/list-targets.cmake packages)"
command -v npm >/dev/null || packages="$packages npm"
# Packages of another architecture (musl-dev:arm64, wine32:i386) need it added first.
archs=""
for arch in $(echo "$packages" | tr ' \t' '\n\n' | sed -n 's/.*:\(.*\)/\1/p' | sort -u); do
	dpkg --print-foreign-architectures | grep -qx "$arch" || archs="$archs $arch"
done
# A package named without an architecture is this machine's (or of all): musl-dev:arm64
# installed is not musl-dev.
native=$(dpkg --print-architecture)
missing=""
for p in $packages; do
	case $p in
	*:*) want="installed ${p#*:}" ;;
	*) want="installed ($native|all)" ;;
	esac
	dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$p" 2>/dev/null | grep -qxE "$want" ||
		missing="$missing $p"
done
# Runners of other releases and architectures, in Debian roots made once and then kept.
roots=$(sh tests/roots.sh --missing)
[ -n "$archs$missing$roots" ] || exit 0
if [ "$(id -u)" -eq 0 ]; then
	root=""
elif command -v sudo >/dev/null; then
	root=sudo
else
	{
		echo "The tests need what only root can add here, and there is no sudo. Missing:"
		[ -z "$archs" ] || echo "  architectures of dpkg:$archs"
		[ -z "$missing" ] || echo "  Debian packages:$missing"
		[ -z "$roots" ] || echo "$roots" | sed 's/^/  the Debian root or C library /'
		echo "To add them, run as root, in $(pwd):"
		for arch in $archs; do
			echo "  dpkg --add-architecture $arch"
		done
		[ -z "$missing" ] || echo "  apt-get update && apt-get install$missing"
		[ -z "$roots" ] || echo "  sh tests/roots.sh"
		echo "or all of it with sh tests/setup.sh; or install sudo. Then run sh tests/all.sh again."
	} >&2
	exit 1
fi
for arch in $archs; do
	$root dpkg --add-architecture "$arch"
done
if [ -n "$missing" ]; then
	echo "installing:$missing"
	$root apt-get update -qq
	$root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
fi
[ -z "$roots" ] || $root sh tests/roots.sh
