# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# What every step of the release that packs a build shares, sourced at its start: SOURCE
# names the sources, BUILD the build it packs, and CONFIG (may be empty) the configuration
# built, which a multi-config build installs. File times are those of the sources
# (epoch.sh: the last commit's) and modes do not depend on the umask, so the same commit
# gives the same bytes. The programs a step runs are those configure found (tools.cmake),
# by full path: GREET_CMAKE, GREET_CPACK, GREET_DPKG_QUERY and the rest. The build strips
# nothing: each program is stripped as it is packed, with the strip of its target.
set -eu
umask 022
SOURCE_DATE_EPOCH=$(sh "$SOURCE/cmake/epoch.sh" "$SOURCE") TZ=UTC0
export SOURCE_DATE_EPOCH TZ
work=$(mktemp -d)
# the work folder goes at a signal too (make, interrupted, stops the step's commands with
# it), once the command under way has ended
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# who the packages name as their maintainer, and as their packager
# shellcheck disable=SC2034 # for the steps that source this, through linux-package.sh and makepkg.sh
contact="greet maintainers <maintainers@greet.invalid>"
# stage FOLDER PREFIX [ARG...]: the build installed in FOLDER, as DESTDIR, which takes in
# every directory the build was configured with, an absolute one too. The build's own
# records of its installs (install_manifest.txt, which its uninstall target reads, and
# one a component's install writes) are left as they were; so the build runs one staging
# of a build at a time (packages.cmake).
stage() {
	to=$1 prefix=$2
	shift 2
	mkdir "$work/records"
	for record in "$BUILD"/install_manifest*.txt; do
		[ ! -f "$record" ] || cp -p "$record" "$work/records/"
	done
	DESTDIR=$to "$GREET_CMAKE" --install "$BUILD" ${CONFIG:+--config "$CONFIG"} --prefix "$prefix" "$@" >/dev/null
	rm -f "$BUILD"/install_manifest*.txt
	for record in "$work/records"/*; do
		[ ! -f "$record" ] || mv "$record" "$BUILD/"
	done
}

