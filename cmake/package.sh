#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes one package from what a build made, as the build on this machine asks:
#   package.sh cpack FILE   the build's own CPack package (.tar.gz or .zip), as FILE
#   package.sh deb FILE     a .deb with Debian's files, of the build's program component
#   package.sh sums FILE... SHA256SUMS of the packages, in their folder, where any other
#                           package is removed: it is left from other settings
# SOURCE and BUILD name the source and the build; a .deb's facts come as VERSION, ARCH,
# SUMMARY, HOMEPAGE (may be empty), LIBC_ARCHIVE and LIBC_NOTICE. File times are those
# of the sources (epoch.sh: the last commit's) and modes do not depend on the umask, so
# the same commit gives the same bytes.
set -eu
mode=${1:-}
case $mode in
cpack | deb | sums) shift ;;
*)
	echo "usage: package.sh cpack|deb|sums FILE...; the build runs it: cmake --build BUILD --target packages" >&2
	exit 2
	;;
esac
umask 022

if [ "$mode" = sums ]; then
	cd "$(dirname "$1")"
	for p in greet[-_]*; do
		[ -f "$p" ] || continue
		case " $* " in *"/$p "*) ;; *) rm "$p" ;; esac
	done
	for p; do echo "${p##*/}"; done | LC_ALL=C sort | xargs sha256sum >SHA256SUMS
	exit
fi

SOURCE_DATE_EPOCH=$(sh "$SOURCE/cmake/epoch.sh" "$SOURCE") TZ=UTC0
export SOURCE_DATE_EPOCH TZ
file=$1
mkdir -p "$(dirname "$file")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$mode" = cpack ]; then
	(cd "$BUILD" && cpack --config CPackConfig.cmake -B "$work" >/dev/null)
	mv "$work/${file##*/}" "$file"
	exit
fi

# A native Debian package, laid out here from the install's program component and
# Debian's files.
contact="greet maintainers <maintainers@greet.invalid>"
libc=$(dpkg -S "$LIBC_ARCHIVE" | sed "s/: .*//")
built_using=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$libc")
root=$work/root
cmake --install "$BUILD" --component program --prefix "$root/usr" >/dev/null
doc=$root/usr/share/doc/greet
mkdir -p "$doc" "$root/usr/share/lintian/overrides" "$root/DEBIAN"
cp "$SOURCE/cmake/lintian-overrides" "$root/usr/share/lintian/overrides/greet"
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
cat <<END | gzip -9n >"$doc/changelog.gz"
greet ($VERSION) unstable; urgency=medium

  * Release $VERSION.

 -- $contact  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")
END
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
 greet writes a greeting line, Hello and six full stops, to standard
 output as soon as it starts, and again after every pause of 1000 seconds,
 until it is stopped. It reads nothing, writes nothing else, and goes on
 whatever becomes of a write. Between lines it sleeps.
END
} >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/greet"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$root" "$file" >/dev/null
