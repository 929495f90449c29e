#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Prints the time that everything made of the sources is dated by: SOURCE_DATE_EPOCH
# where it is set; else, in a clone, its last commit's, read by the git in GREET_GIT (or on
# PATH); else the date a source archive carries (cmake/source-date, written as it is
# packed); else, for sources with neither, the time of the newest source file, outside
# any build folder. A clone that git cannot read is refused, not dated by its checkout.
# Given a file, it writes the time there instead, and only when it changed, for what
# must be made again when it does.
# usage: epoch.sh SOURCE-DIR [FILE]
src=$1
if [ $# -gt 1 ]; then
	sh "$0" "$src" >"$2.new" || { rm -f "$2.new"; exit 1; }
	if cmp -s "$2.new" "$2"; then rm "$2.new"; else mv "$2.new" "$2"; fi
elif [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
	echo "$SOURCE_DATE_EPOCH"
elif [ -e "$src/.git" ]; then
	"${GREET_GIT:-git}" -C "$src" log -1 --format=%ct || {
		echo "epoch.sh: $src is a git clone whose last commit git (${GREET_GIT:-git}) cannot read: install git, or set SOURCE_DATE_EPOCH" >&2
		exit 1
	}
elif [ -f "$src/cmake/source-date" ]; then
	cat "$src/cmake/source-date"
else
	find "$src" -type d -exec test -e '{}/CMakeCache.txt' ';' -prune -o -type f -printf '%T@\n' |
		sort -n | tail -n 1 | cut -d. -f1
fi
