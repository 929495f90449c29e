#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures the table of targets in doc/packaging.md is the one the table of targets makes
# (cmake -P cmake/targets.cmake readme), so that it says what the build does.
# usage: readme.sh SOURCE-DIR
set -eu
src=$1
doc=doc/packaging.md
want=$(cmake -P "$src/cmake/targets.cmake" readme)
got=$(sed -n '/^| target | compiler |/,/^$/p' "$src/$doc" | sed '/^$/d')
[ "$got" = "$want" ] || {
	printf '%s has:\n%s\nthe table of targets makes:\n%s\n' "$doc" "$got" "$want"
	exit 1
}
