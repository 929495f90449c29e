#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The build's own CPack package, a .tar.gz or a .zip, as FILE: the build installed in a
# stage of its own and stripped (`cmake --install --strip`, with the strip it was
# configured with), so that CPack packs what the build made and builds nothing.
# usage: archive.sh FILE (SOURCE, BUILD and CONFIG as stage.sh says: the build runs it)
. "$(dirname "$0")/stage.sh"
stage "$work/staged" / --strip
(cd "$BUILD" && "$GREET_CPACK" --config CPackConfig.cmake -B "$work" -D "CPACK_GREET_STAGED=$work/staged" >/dev/null)
mkdir -p "$(dirname "$1")"
mv "$work/${1##*/}" "$1"
