#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the packages from what the builds made, building nothing: for this machine's
# Linux build and each other Linux target, a .tar.gz (CPack) and a .deb with Debian's
# files; a .zip for each Windows target; and SHA256SUMS of them all. File times are
# those of the last commit (SOURCE_DATE_EPOCH, unless it is set already) and modes do
# not depend on the umask, so the same commit gives the same bytes.
# usage: package.sh SOURCE-DIR BUILD-DIR
set -eu
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
if [ ! -f "$build/package.conf" ]; then
	echo "no packages: greet is not linked against musl (install musl-tools and musl-dev, then configure again)"
	exit 77
fi
. "$build/package.conf"
: "${SOURCE_DATE_EPOCH:=$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 0)}"
export SOURCE_DATE_EPOCH
umask 022
out=$build/packages
mkdir -p "$out"
rm -f "$out"/greet[-_]* "$out/SHA256SUMS"
contact="greet maintainers <maintainers@greet.invalid>"

# The .tar.gz and the .deb of one Linux build, from its package.conf.
linux_packages() {
	dir=$1
	. "$dir/package.conf"
	(cd "$dir" && cpack --config CPackConfig.cmake -B "$out" >/dev/null)
	if ! command -v dpkg-deb >/dev/null || [ -z "$deb_arch" ]; then
		echo "dpkg-deb is not installed: no .deb is made"
		return
	fi
	# A native Debian package, laid out here from the install's program component and
	# Debian's files.
	arch=$deb_arch
	libc=$(dpkg -S "$libc_archive" | sed "s/: .*//")
	built_using=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$libc")
	root=$(mktemp -d)
	cmake --install "$dir" --component program --prefix "$root/usr" >/dev/null
	doc=$root/usr/share/doc/greet
	mkdir -p "$doc" "$root/usr/share/lintian/overrides" "$root/DEBIAN"
	cp "$src/cmake/lintian-overrides" "$root/usr/share/lintian/overrides/greet"
	# A text as a field's lines: blank lines become " .".
	field() { sed -e 's/^$/./' -e 's/^/ /' "$1"; }
	{
		cat <<END
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: greet
Comment: usr/bin/greet is statically linked with the C library of Debian's
 $built_using, whose copyright and licenses follow, as that package gives them.
 .
END
		field "$libc_notice"
		cat <<END

Files: *
Copyright: $(sed -n 's/^Copyright (c) //p' "$src/LICENSE")
License: MIT
END
		field "$src/LICENSE"
	} >"$doc/copyright"
	cat <<END | gzip -9n >"$doc/changelog.gz"
greet ($version) unstable; urgency=medium

  * Release $version.

 -- $contact  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")
END
	size=$(find "$root/usr" -type f -printf '%s\n' | awk '{ k += int(($1 + 1023) / 1024) } END { print k }')
	cat >"$root/DEBIAN/control" <<END
Package: greet
Version: $version
Architecture: $arch
Maintainer: $contact
Installed-Size: $size
Built-Using: $built_using
Section: utils
Priority: optional
Description: writes a greeting line now and after every pause of 1000 seconds
 greet writes a greeting line, Hello and six full stops, to standard
 output as soon as it starts, and again after every pause of 1000 seconds,
 until it is stopped. It reads nothing, writes nothing else, and goes on
 whatever becomes of a write. Between lines it sleeps.
END
	(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
	find "$root" -type d -exec chmod 0755 {} +
	find "$root" -type f -exec chmod 0644 {} +
	chmod 0755 "$root/usr/bin/greet"
	find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
	dpkg-deb --root-owner-group -Zxz --build "$root" "$out/greet_${version}_$arch.deb" >/dev/null
	rm -rf "$root"
}

targets_here=$targets
linux_packages "$build"
for target in $targets_here; do
	case $target in
	windows*) (cd "$build/$target" && cpack --config CPackConfig.cmake -B "$out" >/dev/null) ;;
	*) if [ -f "$build/$target/package.conf" ]; then
		linux_packages "$build/$target"
	else
		echo "no packages for $target: it is not linked against musl (musl-dev of its architecture)"
	fi ;;
	esac
done
rm -rf "$out/_CPack_Packages"

cd "$out"
LC_ALL=C sha256sum greet[-_]* >SHA256SUMS
