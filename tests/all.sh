#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what the tests need from Debian's packages (as root, or through sudo), then
# runs every test: the default workflow, then the sanitizer one.
set -eu
cd "$(dirname "$0")/.."
packages="g++ cmake libgtest-dev strace binutils musl-tools musl-dev
	g++-i686-linux-gnu musl-dev:i386 g++-aarch64-linux-gnu musl-dev:arm64
	g++-arm-linux-gnueabihf musl-dev:armhf qemu-user-static
	g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
	dpkg-dev lintian groff-base mandoc clang-format clang-tidy cppcheck valgrind"
root=""
[ "$(id -u)" -eq 0 ] || root=sudo
# Wine runs the 32-bit Windows program with its 32-bit part, from the i386 architecture;
# each Linux target links against musl of its own architecture.
for arch in i386 arm64 armhf; do
	dpkg --print-foreign-architectures | grep -qx $arch || $root dpkg --add-architecture $arch
done
missing=""
for p in $packages; do
	[ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || missing="$missing $p"
done
if [ -n "$missing" ]; then
	echo "installing:$missing"
	$root apt-get update -qq
	$root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
fi
cmake --workflow --preset ci && cmake --workflow --preset sanitize
