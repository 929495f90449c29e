#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The PKGBUILD (the build's PKGBUILD.in) that builds greet from the source archive
# ARCHIVE, pinned by its SHA-256, and its .SRCINFO as makepkg prints it, in FOLDER.
# usage: pkgbuild.sh FOLDER ARCHIVE (SOURCE and BUILD as stage.sh says, and GREET_MAKEPKG:
# the build runs it)
. "$(dirname "$0")/stage.sh"
. "$(dirname "$0")/makepkg.sh"
file=$1
# The archive's SHA-256 in the build's PKGBUILD.in, whose other facts configure gave;
# the .SRCINFO as makepkg prints it of that PKGBUILD.
mkdir -p "$work/pkgbuild" "$file"
sum=$(sha256sum <"$2" | cut -d' ' -f1)
sed "s/@SHA256@/$sum/" "$BUILD/PKGBUILD.in" >"$work/pkgbuild/PKGBUILD"
makepkg_in pkgbuild --printsrcinfo
cp "$work/makepkg.out" "$work/pkgbuild/.SRCINFO"
for f in PKGBUILD .SRCINFO; do
	chmod 0644 "$work/pkgbuild/$f"
	mv "$work/pkgbuild/$f" "$file/$f"
done
