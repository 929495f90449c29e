# SPDX-License-Identifier: MIT
# What the release checks share, sourced at their start: a work folder that goes when
# the check ends; fail; skip, a reason the check is skipped for, which it reports at its
# end; quiet, a command whose output shows only when it fails; and packed_here.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
skipped=""
skip() { skipped="$skipped; $*"; }
quiet() { "$@" >"$work/log" 2>&1 || { tail -n 40 "$work/log"; return 1; }; }
# packed_here FOLDER: the path of a link to FOLDER in the work folder, whose path holds
# no space or quote, for lists split at spaces and for rpm, which reads a quote in a path
packed_here() {
	ln -s "$1" "$work/packages"
	echo "$work/packages"
}
