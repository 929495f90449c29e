#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# An MSI (msi.cmake) of a Windows build as FILE: its install, stripped, for the platform
# PLATFORM, into the folder PROGRAMFILES, made with the tools of FACTS (msi-facts.cmake).
# usage: msi.sh FILE (SOURCE, BUILD and CONFIG as stage.sh says, VERSION, PLATFORM,
# PROGRAMFILES and FACTS: the build runs it)
. "$(dirname "$0")/stage.sh"
stage "$work/staged" / --strip
mkdir -p "$(dirname "$1")"
"$GREET_CMAKE" -DFACTS="$FACTS" -DSTAGED="$work/staged" -DMSI="$1" -DVERSION="$VERSION" \
	-DPLATFORM="$PLATFORM" -DPROGRAMFILES="$PROGRAMFILES" -DWORK="$work" -P "$SOURCE/release/msi.cmake"
