#!/bin/sh
# SPDX-License-Identifier: MIT
# An .rpm of a Linux build as FILE: its program component (linux-package.sh) and the licenses,
# its %changelog of NEWS (news.cmake); or, with SOURCE_ARCHIVE (the release's), the
# source RPM that each .rpm names, which builds greet from that archive. Both are of one
# recipe, greet.rpmspec, written of greet.rpm.in.
# usage: rpm.sh FILE (SOURCE, BUILD and CONFIG as stage.sh says, VERSION, ARCH, SUMMARY,
# HOMEPAGE (may be empty), LIBC_NOTICE, PROGRAM and STRIP: the build runs it; for the
# source RPM, SOURCE, VERSION, SUMMARY, HOMEPAGE and SOURCE_ARCHIVE)
file=$1
# greet.rpmspec in FOLDER: the recipe with its facts in place, which the source RPM carries
write_recipe() {
	{
		printf '%%global greet_version %s\n%%global greet_summary %s\n%%global greet_contact %s\n' \
			"$VERSION" "$SUMMARY" "$contact"
		[ -z "$HOMEPAGE" ] || printf '%%global greet_url %s\n' "$HOMEPAGE"
		description >"$1/description"
		news "$1/changelog" rpm
		# (a value's % would be a macro: description and NEWS hold none)
		sed -e "/^@DESCRIPTION@\$/{r $1/description" -e 'd}' -e "/^@CHANGELOG@\$/{r $1/changelog" -e 'd}' \
			"$SOURCE/release/greet.rpm.in"
	} >"$1/greet.rpmspec"
}
rpmbuild() { # ARG...
	"$GREET_RPMBUILD" --quiet --define "_topdir $work/rpm" "$@" >"$work/rpmbuild.log" 2>&1 ||
		{ cat "$work/rpmbuild.log" >&2; exit 1; }
}
if [ -n "${SOURCE_ARCHIVE:-}" ]; then
	# shellcheck disable=SC2034 # the build stage.sh packs: none
	BUILD="" CONFIG=""
	. "$(dirname "$0")/stage.sh"
	# shellcheck disable=SC2034 # linux-package.sh reads it
	functions_only=1
	. "$(dirname "$0")/linux-package.sh"
	mkdir -p "$work/rpm/SOURCES" "$(dirname "$file")"
	write_recipe "$work"
	cp "$SOURCE_ARCHIVE" "$work/rpm/SOURCES/"
	touch -d "@$SOURCE_DATE_EPOCH" "$work/greet.rpmspec" "$work/rpm/SOURCES/${SOURCE_ARCHIVE##*/}"
	# A source package holds its recipe as rpmbuild expanded it, with the paths of its top
	# folder, and owns its files by its builder, whom no %defattr changes: it is built
	# in a mount namespace where the work folder is /tmp, as root, of a user namespace of
	# its own where the builder is not root.
	as_root=""
	[ "$(id -u)" -eq 0 ] || as_root="--user --map-root-user"
	# shellcheck disable=SC2086 # the words of an option, or none
	unshare $as_root --mount sh -c 'mount --bind "$1" /tmp && cd /tmp &&
		"$2" --quiet --define "_topdir /tmp/rpm" -bs /tmp/greet.rpmspec' sh "$work" "$GREET_RPMBUILD" \
		>"$work/rpmbuild.log" 2>&1 || { cat "$work/rpmbuild.log" >&2; exit 1; }
	mv "$work/rpm/SRPMS/${file##*/}" "$file"
	exit
fi
. "$(dirname "$0")/stage.sh"
. "$(dirname "$0")/linux-package.sh"
mkdir -p "$(dirname "$file")"
# The licenses where RPM's %license puts them; the rest is the install's.
share_licenses
mkdir -p "$work/rpm"
# besides them, what the install put there, wherever its directories are
(cd "$root" && find . -type f ! -path "./${licenses#"$root/"}/*") | sed 's/^\.//' | LC_ALL=C sort >"$work/files"
fix
write_recipe "$work"
rpmbuild -bb --target "$ARCH" --define "greet_root $root" --define "greet_files $work/files" "$work/greet.rpmspec"
mv "$work/rpm/RPMS/$ARCH/${file##*/}" "$file"
