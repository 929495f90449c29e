#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The source archive as FILE, as package_source packs it (cpack.cmake, source.sh),
# rewritten only when it changes, as it is packed at every build.
# usage: source-archive.sh FILE (SOURCE and BUILD as stage.sh says: the build runs it)
. "$(dirname "$0")/stage.sh"
file=$1
mkdir -p "$(dirname "$file")"
(cd "$BUILD" && "$GREET_CPACK" --config CPackSourceConfig.cmake -B "$work" >/dev/null)
cmp -s "$work/${file##*/}" "$file" || mv "$work/${file##*/}" "$file"
