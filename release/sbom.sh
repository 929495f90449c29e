#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The CycloneDX SBOM of PACKAGE (sbom.cmake) as FILE, of the package and what its build
# linked statically (BUILD's static-libraries.txt).
# usage: sbom.sh PACKAGE FILE (SOURCE and BUILD as stage.sh says, and VERSION: the build
# runs it)
. "$(dirname "$0")/stage.sh"
mkdir -p "$(dirname "$2")"
"$GREET_CMAKE" -DDPKG_QUERY="$GREET_DPKG_QUERY" -DMSIEXTRACT="${GREET_MSIEXTRACT:-}" -DPACKAGE="$1" -DSBOM="$2" -DVERSION="$VERSION" \
	-DLINKED="$BUILD/static-libraries.txt" -DWORK="$work" -P "$SOURCE/release/sbom.cmake"
