#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes one package from what a build made, as the build on this machine asks:
#   package.sh cpack FILE   the build's own CPack package (.tar.gz or .zip), as FILE
#   package.sh deb FILE     a .deb with Debian's files, of the build's program component
#                           and its changelog, of NEWS (news.cmake)
#   package.sh rpm FILE     an .rpm (greet.rpm.in) of the program component and the licenses,
#                           its %changelog of NEWS
#   package.sh sbom PACKAGE FILE  the CycloneDX SBOM of PACKAGE (sbom.cmake), as FILE
#   package.sh image FILE LAYOUT  the container images (image.cmake) as an OCI layout,
#                           LAYOUT, and as its archive, FILE
#   package.sh source FILE  the source archive, as package_source packs it (cpack.cmake)
#   package.sh pkgbuild FOLDER ARCHIVE  the PKGBUILD (the build's PKGBUILD.in) that builds
#                           from ARCHIVE, pinned by its SHA-256, and its .SRCINFO, in FOLDER
#   package.sh pacman FILE  a pacman package of the program component and the licenses,
#                           packed by makepkg
#   package.sh sums FILE... SHA256SUMS of the packages, in the folder of the first, where
#                           any other package is removed: it is left from other settings
# SOURCE and BUILD name the source and the build, CONFIG (may be empty) the configuration
# built, which a multi-config build installs; a .deb's facts come as VERSION, ARCH,
# SUMMARY, HOMEPAGE (may be empty), LIBC_ARCHIVE, LIBC_NOTICE, PROGRAM (the build's greet
# with the package note of a .deb, note.cmake) and STRIP (its target's strip), an .rpm's
# as VERSION, ARCH, SUMMARY, HOMEPAGE, LIBC_NOTICE, PROGRAM (an .rpm's) and STRIP, an
# SBOM's as VERSION, the images' in the file SETTINGS (the build's image-settings.cmake),
# a pacman package's as VERSION, ARCH (Arch's name), SUMMARY, HOMEPAGE, LIBC_NOTICE,
# PROGRAM and STRIP; makepkg is GREET_MAKEPKG.
# The build strips nothing: each program is stripped as it is packed, the .tar.gz's and
# the .zip's by `cmake --install --strip`, with the strip the build was configured with.
# File times are those of the sources
# (epoch.sh: the last commit's) and modes do not depend on the umask, so the same
# commit gives the same bytes. The programs it runs are those configure found
# (tools.cmake), by full path: GREET_CMAKE, GREET_CPACK, GREET_DPKG_QUERY and the rest.
set -eu
mode=${1:-}
case $mode in
cpack | deb | rpm | sbom | image | source | pkgbuild | pacman | sums) shift ;;
*)
	echo "usage: package.sh cpack|deb|rpm|sbom|image|source|pkgbuild|pacman|sums FILE...; the build runs it: cmake --build BUILD --target packages" >&2
	exit 2
	;;
esac
umask 022

if [ "$mode" = sums ]; then
	dir=$(dirname "$1")
	cd "$dir"
	# a manager's manifests are a folder of their own: what is in it is listed as
	# FOLDER/FILE, and a folder left with nothing listed goes too
	for p in greet[-_]* greet[-_]*/* greet[-_]*/.[!.]*; do
		[ -f "$p" ] || continue
		case " $* " in *"/$p "*) ;; *) rm "$p" ;; esac
	done
	for p in greet[-_]*/; do
		[ ! -d "$p" ] || [ -n "$(ls -A "$p")" ] || rmdir "$p"
	done
	for p; do echo "${p#"$dir"/}"; done | LC_ALL=C sort | xargs sha256sum >SHA256SUMS
	exit
fi

SOURCE_DATE_EPOCH=$(sh "$SOURCE/cmake/epoch.sh" "$SOURCE") TZ=UTC0
export SOURCE_DATE_EPOCH TZ
file=$1
mkdir -p "$(dirname "$file")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# stage FOLDER PREFIX [ARG...]: the build installed in FOLDER, as DESTDIR, which takes in
# every directory the build was configured with, an absolute one too. The build's own
# record of its last install, which its uninstall target reads, is left as it was.
stage() {
	to=$1 prefix=$2
	shift 2
	record=$BUILD/install_manifest.txt
	[ ! -f "$record" ] || cp -p "$record" "$work/record"
	DESTDIR=$to "$GREET_CMAKE" --install "$BUILD" ${CONFIG:+--config "$CONFIG"} --prefix "$prefix" "$@" >/dev/null
	if [ -f "$work/record" ]; then mv "$work/record" "$record"; else rm -f "$record"; fi
}

if [ "$mode" = cpack ]; then
	# installed here first, stripped, so that CPack packs what the build made and builds
	# nothing
	stage "$work/staged" / --strip
	(cd "$BUILD" && "$GREET_CPACK" --config CPackConfig.cmake -B "$work" -D "CPACK_GREET_STAGED=$work/staged" >/dev/null)
	mv "$work/${file##*/}" "$file"
	exit
fi
if [ "$mode" = sbom ]; then
	# what the build linked statically: its static-libraries.txt
	"$GREET_CMAKE" -DDPKG_QUERY="$GREET_DPKG_QUERY" -DPACKAGE="$1" -DSBOM="$2" -DVERSION="$VERSION" -DLINKED="$BUILD/static-libraries.txt" \
		-DWORK="$work" -P "$SOURCE/cmake/sbom.cmake"
	exit
fi
if [ "$mode" = source ]; then
	# rewritten only when it changes, as it is packed at every build
	(cd "$BUILD" && "$GREET_CPACK" --config CPackSourceConfig.cmake -B "$work" >/dev/null)
	cmp -s "$work/${file##*/}" "$file" || mv "$work/${file##*/}" "$file"
	exit
fi
if [ "$mode" = image ]; then
	"$GREET_CMAKE" -DSETTINGS="$SETTINGS" -DARCHIVE="$1" -DLAYOUT="$2" -DWORK="$work" -P "$SOURCE/cmake/image.cmake"
	exit
fi

contact="greet maintainers <maintainers@greet.invalid>"
# NEWS as a package keeps it (news.cmake): FILE FORMAT
news() {
	"$GREET_CMAKE" -DNEWS="$SOURCE/NEWS" -DVERSION="$VERSION" -DFORMAT="$2" -DCONTACT="$contact" \
		-DOUT="$1" -P "$SOURCE/cmake/news.cmake"
}
# makepkg DIR ARG...: makepkg run in DIR of the work folder, with the makepkg.conf of the
# work folder, as a user who is not root, since makepkg refuses root: as nobody when
# this runs as root. The work folder is /run/greet in a mount namespace of its own (not
# /tmp, which may hold folders of PATH, as /run does not), so that
# the folders a package's .BUILDINFO records, makepkg's and its build's, are the same in
# every build; what makepkg prints is in the work folder's makepkg.out.
makepkg_in() {
	dir=$1
	shift
	cat >"$work/makepkg.conf" <<END
CARCH='${ARCH:-any}'
BUILDENV=(!distcc !color !ccache !check !sign)
OPTIONS=(!strip docs !libtool !staticlibs emptydirs zipman purge !debug !lto)
INTEGRITY_CHECK=(sha256)
PKGEXT='.pkg.tar.zst'
SRCEXT='.src.tar.gz'
COMPRESSZST=(zstd -c -z -q -)
PACKAGER='$contact'
BUILDDIR=/run/greet/build
PKGDEST=/run/greet/out
SRCDEST=/run/greet/$dir
END
	mkdir -p "$work/out" "$work/build"
	# nobody runs it on Debian's PATH for users, with makepkg's folder: the builder's
	# PATH may hold folders that only the builder can read
	path=$PATH
	[ "$(id -u)" -ne 0 ] || path=$(dirname "$GREET_MAKEPKG"):/usr/local/bin:/usr/bin:/bin
	set -- env -i PATH="$path" HOME=/run/greet LC_ALL=C TZ=UTC0 SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" \
		"$GREET_MAKEPKG" --config /run/greet/makepkg.conf "$@"
	# In the namespace, first, by root or with the namespace's capabilities (which
	# makepkg keeps there, and in no other namespace): a /run of its own, and the work
	# folder bound there from inside it, which holds where a /run above it is hidden.
	bind='cd "$1" && mount -t tmpfs -o mode=0755 greet /run && mkdir /run/greet &&
		mount --bind . /run/greet && cd "/run/greet/$2" && shift 2 && exec "$@"'
	if [ "$(id -u)" -eq 0 ]; then
		chown -R nobody: "$work"
		set -- unshare --mount --propagation private sh -c "$bind" sh "$work" "$dir" \
			setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
	else
		set -- unshare --map-current-user --keep-caps --mount --propagation private \
			sh -c "$bind" sh "$work" "$dir" "$@"
	fi
	status=0
	"$@" >"$work/makepkg.out" 2>"$work/makepkg.log" </dev/null || status=$?
	[ "$(id -u)" -ne 0 ] || chown -R 0:0 "$work"
	[ "$status" -eq 0 ] || { cat "$work/makepkg.out" "$work/makepkg.log" >&2; return "$status"; }
}
if [ "$mode" = pkgbuild ]; then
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
	exit
fi
description() {
	cat <<END
greet writes a greeting line, Hello and six full stops, to standard
output as soon as it starts, and again after every pause of 1000 seconds,
until it is stopped. It reads nothing, writes nothing else, and goes on
whatever becomes of a write. Between lines it sleeps.
END
}
root=$work/root
stage "$root" /usr --component program
# the same program, with its package's note, where the install put it (its bin folder)
program=$(find "$root" -type f -name greet -perm -u+x)
[ -n "$program" ] && [ "$(echo "$program" | wc -l)" -eq 1 ] ||
	{ echo "the install's program component holds no one program named greet: $program" >&2; exit 1; }
cp "$PROGRAM" "$program"
"$STRIP" "$program"
# Files and folders of the sources' time, modes whatever the umask.
fix() {
	find "$root" -type d -exec chmod 0755 {} +
	find "$root" -type f -exec chmod 0644 {} +
	chmod 0755 "$program"
	find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

if [ "$mode" = rpm ]; then
	# The licenses where RPM's %license puts them; the rest is the install's.
	licenses=$root/usr/share/licenses/greet
	mkdir -p "$licenses" "$work/rpm"
	cp "$SOURCE/LICENSE" "$licenses/LICENSE"
	cp "$LIBC_NOTICE" "$licenses/LICENSE.musl"
	# besides them, what the install put there, wherever its directories are
	(cd "$root" && find . -type f ! -path "./${licenses#"$root/"}/*") | sed 's/^\.//' | LC_ALL=C sort >"$work/files"
	fix
	description >"$work/description"
	news "$work/changelog" rpm
	"$GREET_RPMBUILD" -bb --quiet --target "$ARCH" --define "_topdir $work/rpm" \
		--define "greet_root $root" --define "greet_version $VERSION" \
		--define "greet_summary $SUMMARY" --define "greet_description $work/description" \
		--define "greet_changelog $work/changelog" --define "greet_files $work/files" \
		--define "greet_contact $contact" ${HOMEPAGE:+--define} ${HOMEPAGE:+"greet_url $HOMEPAGE"} \
		"$SOURCE/cmake/greet.rpm.in" >"$work/rpmbuild.log" 2>&1 ||
		{ cat "$work/rpmbuild.log" >&2; exit 1; }
	mv "$work/rpm/RPMS/$ARCH/${file##*/}" "$file"
	exit
fi

if [ "$mode" = pacman ]; then
	# The licenses where Arch keeps them, the rest where the install put it, packed by
	# makepkg from a PKGBUILD that copies what is laid out here and builds nothing: makepkg
	# writes the package's metadata, and owns, dates and compresses its files.
	licenses=$root/usr/share/licenses/greet
	mkdir -p "$licenses" "$work/pacman"
	cp "$SOURCE/LICENSE" "$licenses/LICENSE"
	cp "$LIBC_NOTICE" "$licenses/LICENSE.musl"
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
	exit
fi

# A native Debian package, laid out here from the install's program component and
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
