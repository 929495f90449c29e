#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what the tests need from Debian's packages (as root, or through sudo): what
# every target of the table needs, the tools of the release and static checks, and the
# Debian roots some runners live in; and CycloneDX's schemas from npm, for the SBOMs'
# check. Then
# runs every test: the default workflow, which must then build and run every target,
# and the sanitizer one.
set -eu
cd "$(dirname "$0")/.."
packages="cmake ninja-build faketime libgtest-dev dpkg-dev lintian rpm rpm2cpio cpio rpmlint python3-jsonschema
	python3-yaml dh-package-notes minisign osslsigncode openssl skopeo jq podman crun catatonit groff-base mandoc
	clang-format clang-tidy cppcheck
	$(cmake -P cmake/targets.cmake packages)"
command -v npm >/dev/null || packages="$packages npm"
root=""
[ "$(id -u)" -eq 0 ] || root=sudo
# Packages of another architecture (musl-dev:arm64, wine32:i386) need it added first.
for arch in $(echo "$packages" | tr ' \t' '\n\n' | sed -n 's/.*:\(.*\)/\1/p' | sort -u); do
	dpkg --print-foreign-architectures | grep -qx "$arch" || $root dpkg --add-architecture "$arch"
done
# A package named without an architecture is this machine's (or of all): musl-dev:arm64
# installed is not musl-dev.
native=$(dpkg --print-architecture)
missing=""
for p in $packages; do
	case $p in
	*:*) want="installed ${p#*:}" ;;
	*) want="installed ($native|all)" ;;
	esac
	dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$p" 2>/dev/null | grep -qxE "$want" ||
		missing="$missing $p"
done
if [ -n "$missing" ]; then
	echo "installing:$missing"
	$root apt-get update -qq
	$root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
fi
# Runners of other releases and architectures, in Debian roots made once and then kept.
$root sh tests/roots.sh
# CycloneDX's JSON schemas, which the SBOMs' check validates against, as the npm package of
# CycloneDX's own library ships them, in the user's cache, where every build folder's
# check finds them (tests/CMakeLists.txt).
npm=${XDG_CACHE_HOME:-$HOME/.cache}/greet-tests/npm
schemas=$npm/node_modules/@cyclonedx/cyclonedx-library
[ -f "$schemas/package.json" ] && grep -q '"version": "10.5.1"' "$schemas/package.json" ||
	npm install --prefix "$npm" --no-save --no-package-lock --ignore-scripts --no-audit --no-fund \
		@cyclonedx/cyclonedx-library@10.5.1 >/dev/null
# One test at a time for each core this run may use (nproc counts those of its affinity,
# as taskset sets it): more would leave timed cases waiting for a core. The presets
# name no number, so ctest takes this one, in the workflow too.
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL
cmake --preset ci -DGREET_EVERY_TARGET=ON && cmake --build --preset ci && ctest --preset ci
cmake --workflow --preset sanitize
