#!/bin/sh
# SPDX-License-Identifier: MIT
# A native .deb of a Linux build as FILE: its program component (linux-package.sh) and Debian's
# files, its changelog of NEWS (news.cmake).
# usage: deb.sh FILE (SOURCE, BUILD and CONFIG as stage.sh says, VERSION, ARCH, SUMMARY,
# HOMEPAGE (may be empty), LIBC_ARCHIVE, LIBC_NOTICE, PROGRAM and STRIP: the build runs it)
. "$(dirname "$0")/stage.sh"
. "$(dirname "$0")/linux-package.sh"
file=$1
mkdir -p "$(dirname "$file")"
# Debian's files.
# The C library's package, by the dpkg record of the root it is unpacked in: this
# machine's, or the folder of another release's that tests/roots.sh fetched, whose record
# dpkg keeps in it.
libc_root=$(dirname "$LIBC_ARCHIVE")
while [ "$libc_root" != / ] && [ ! -f "$libc_root/var/lib/dpkg/status" ]; do
	libc_root=$(dirname "$libc_root")
done
libc_root=${libc_root%/}
query() { "$GREET_DPKG_QUERY" --admindir="$libc_root/var/lib/dpkg" "$@"; }
libc=$(query -S "${LIBC_ARCHIVE#"$libc_root"}" | sed "s/: .*//")
built_using=$(query -W -f='${source:Package} (= ${source:Version})' "$libc")
doc=$root/usr/share/doc/greet
mkdir -p "$doc" "$root/usr/share/lintian/overrides" "$root/DEBIAN"
cp "$SOURCE/release/lintian-overrides" "$root/usr/share/lintian/overrides/greet"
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
	field "$LIBC_NOTICE"
	cat <<END

Files: *
Copyright: $(sed -n 's/^Copyright (c) //p' "$SOURCE/LICENSE")
License: MIT
END
	field "$SOURCE/LICENSE"
} >"$doc/copyright"
# changelog.gz, the name Debian gives a native package's changelog, of every version
# in NEWS, dated as NEWS dates them
news "$work/changelog" deb
"$GREET_GZIP" -9n <"$work/changelog" >"$doc/changelog.gz"
size=$(find "$root/usr" -type f -printf '%s\n' | awk '{ k += int(($1 + 1023) / 1024) } END { print k }')
{
	cat <<END
Package: greet
Version: $VERSION
Architecture: $ARCH
Maintainer: $contact
Installed-Size: $size
Built-Using: $built_using
Section: utils
Priority: optional
END
	[ -z "$HOMEPAGE" ] || echo "Homepage: $HOMEPAGE"
	cat <<END
Description: $SUMMARY
END
	description | sed 's/^/ /'
} >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
fix
"$GREET_DPKG_DEB" --root-owner-group -Zxz --build "$root" "$file" >/dev/null
