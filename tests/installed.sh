#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Prints what tests/installed.txt says one way of installing lays out, as "MODE PATH"
# sorted by path, each path under TOP, and TOP itself but in a .tar.gz, which CPack
# writes without its top folder's entry, and in an .rpm, which leaves /usr to the system.
# usage: installed.sh i|t|d|r|o TOP
set -eu
awk -v kind="$1" -v top="$2" '
	/^#/ { next }
	index($3, kind) { print $1, top "/" $2 }
	END { if (kind != "t" && kind != "r") print "drwxr-xr-x", top }' "$(dirname "$0")/installed.txt" | LC_ALL=C sort -k2
