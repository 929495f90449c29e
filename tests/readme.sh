#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures the README's table of targets is the one the table of targets makes
# (cmake -P cmake/targets.cmake readme), so that it says what the build does.
# usage: readme.sh SOURCE-DIR
set -eu
src=$1
want=$(cmake -P "$src/cmake/targets.cmake" readme)
got=$(sed -n '/^| target | compiler |/,/^$/p' "$src/README.md" | sed '/^$/d')
[ "$got" = "$want" ] || {
	printf 'README.md has:\n%s\nthe table of targets makes:\n%s\n' "$got" "$want"
	exit 1
}
