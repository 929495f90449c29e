#!/bin/sh
# SPDX-License-Identifier: MIT
# A pacman package of a Linux build as FILE: its program component (linux-package.sh) and the
# licenses, packed by makepkg.
# usage: pacman.sh FILE (SOURCE, BUILD and CONFIG as stage.sh says, VERSION, ARCH (Arch's
# name), SUMMARY, HOMEPAGE (may be empty), LIBC_NOTICE, PROGRAM, STRIP and GREET_MAKEPKG:
# the build runs it)
. "$(dirname "$0")/stage.sh"
. "$(dirname "$0")/linux-package.sh"
. "$(dirname "$0")/makepkg.sh"
file=$1
mkdir -p "$(dirname "$file")"
# The licenses where Arch keeps them, the rest where the install put it, packed by
# makepkg from a PKGBUILD that copies what is laid out here and builds nothing: makepkg
# writes the package's metadata, and owns, dates and compresses its files.
share_licenses
mkdir -p "$work/pacman"
fix
mv "$root" "$work/pacman/root"
{
	cat <<END
pkgname=greet
pkgver=$VERSION
pkgrel=1
pkgdesc='$SUMMARY'
arch=('$ARCH')
END
	[ -z "$HOMEPAGE" ] || echo "url='$HOMEPAGE'"
	cat <<'END'
license=('MIT')
depends=()

package() {
cp -R --preserve=mode "$startdir/root/." "$pkgdir/"
}
END
} >"$work/pacman/PKGBUILD"
makepkg_in pacman
mv "$work/out/${file##*/}" "$file"
