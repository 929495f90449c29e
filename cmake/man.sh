#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Dates the man page by the sources (epoch.sh), as the packages are, and gzips it as Debian
# ships it (gzip -9n keeps no name or time); neither file is touched where nothing
# changed, so that nothing that packs them is made again for nothing.
# usage: man.sh SOURCE-DIR PAGE.in PAGE (PAGE.gz beside it)
set -eu
src=$1 in=$2 page=$3
epoch=$(sh "$src/cmake/epoch.sh" "$src")
sed "s/@GREET_DATE@/$(date -u -d "@$epoch" +%Y-%m-%d)/" "$in" >"$page.new"
if cmp -s "$page.new" "$page" && [ -f "$page.gz" ]; then
	rm "$page.new"
else
	mv "$page.new" "$page"
	"${GREET_GZIP:-gzip}" -9n -c "$page" >"$page.gz"
fi
