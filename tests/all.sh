#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Installs what the tests need from Debian's packages, and the Debian roots some runners
# live in (tests/setup.sh: as root, or through sudo, and only what is missing); and
# CycloneDX's schemas from npm, for the SBOMs' check. Then runs every test: the default
# workflow, which must then build and run every target, and the sanitizer one.
# usage: all.sh
set -eu
cd "$(dirname "$0")/.."
sh tests/setup.sh
# CycloneDX's JSON schemas, which the SBOMs' check validates against, as the npm package of
# CycloneDX's own library ships them, in the user's cache, where every build folder's
# check finds them (tests/CMakeLists.txt).
npm=${XDG_CACHE_HOME:-$HOME/.cache}/greet-tests/npm
schemas=$npm/node_modules/@cyclonedx/cyclonedx-library
{ [ -f "$schemas/package.json" ] && grep -q '"version": "10.5.1"' "$schemas/package.json"; } ||
	npm install --prefix "$npm" --no-save --no-package-lock --ignore-scripts --no-audit --no-fund \
		@cyclonedx/cyclonedx-library@10.5.1 >/dev/null
# One test at a time for each core this run may use (nproc counts those of its affinity,
# as taskset sets it): more would leave timed cases waiting for a core. The test presets
# name no number of jobs (the build presets' jobs are the build's), so ctest takes this
# one, in the workflow too.
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL
cmake --preset ci -DGREET_REQUIRE_ALL_TARGETS=ON && cmake --build --preset ci && ctest --preset ci
cmake --workflow --preset sanitize
