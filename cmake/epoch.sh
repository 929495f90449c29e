#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the time that everything made of the sources is dated by: SOURCE_DATE_EPOCH
# where it is set, else the last commit's, else (sources without their history, as a
# source package unpacks them) the time of the newest source file. Given a file, it
# writes the time there instead, and only when it changed, for what must be made again
# when it does.
# usage: epoch.sh SOURCE-DIR [FILE]
src=$1
if [ $# -gt 1 ]; then
	sh "$0" "$src" >"$2.new"
	if cmp -s "$2.new" "$2"; then rm "$2.new"; else mv "$2.new" "$2"; fi
elif [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
	echo "$SOURCE_DATE_EPOCH"
elif [ -e "$src/.git" ] && git -C "$src" log -1 --format=%ct 2>/dev/null; then
	:
else
	find "$src" -path "$src/build" -prune -o -type f -printf '%T@\n' | sort -n | tail -n 1 | cut -d. -f1
fi
