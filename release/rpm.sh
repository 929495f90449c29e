#!/bin/sh
# SPDX-License-Identifier: MIT
# An .rpm (greet.rpm.in) of a Linux build as FILE: its program component (program.sh) and
# the licenses, its %changelog of NEWS (news.cmake).
# usage: rpm.sh FILE (SOURCE, BUILD and CONFIG as stage.sh says, VERSION, ARCH, SUMMARY,
# HOMEPAGE (may be empty), LIBC_NOTICE, PROGRAM and STRIP: the build runs it)
. "$(dirname "$0")/stage.sh"
. "$(dirname "$0")/program.sh"
file=$1
mkdir -p "$(dirname "$file")"
# The licenses where RPM's %license puts them; the rest is the install's.
share_licenses
mkdir -p "$work/rpm"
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
	"$SOURCE/release/greet.rpm.in" >"$work/rpmbuild.log" 2>&1 ||
	{ cat "$work/rpmbuild.log" >&2; exit 1; }
mv "$work/rpm/RPMS/$ARCH/${file##*/}" "$file"
