#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the time that everything made of the sources is dated by: SOURCE_DATE_EPOCH
# where it is set, else the last commit's, else (sources without their history, as a
# source package unpacks them) the time of the newest source file.
# usage: epoch.sh SOURCE-DIR
src=$1
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
	echo "$SOURCE_DATE_EPOCH"
elif [ -d "$src/.git" ] && git -C "$src" log -1 --format=%ct 2>/dev/null; then
	:
else
	find "$src" -path "$src/build" -prune -o -type f -printf '%T@\n' | sort -n | tail -n 1 | cut -d. -f1
fi
