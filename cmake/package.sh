#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the packages from what the build made, building nothing, with the file times
# of the last commit (SOURCE_DATE_EPOCH, unless it is set already) and modes that do
# not depend on the umask, so that the same commit gives the same bytes.
# usage: package.sh SOURCE-DIR BUILD-DIR
set -eu
src=$1 build=$2
: "${SOURCE_DATE_EPOCH:=$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 0)}"
export SOURCE_DATE_EPOCH
umask 022

# The changelog of a native Debian package, dated by the commit.
version=$(sed -n 's/^project(greet VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
mkdir -p "$build/debian"
cat >"$build/debian/changelog" <<END
greet ($version) unstable; urgency=medium

  * Release $version.

 -- greet maintainers <maintainers@greet.invalid>  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")
END
gzip -9n -c "$build/debian/changelog" >"$build/debian/changelog.gz"

cd "$build"
cpack -C Release --config CPackConfig.cmake >/dev/null
if [ -f windows/CPackConfig.cmake ]; then
	cd windows && cpack -C Release --config CPackConfig.cmake >/dev/null
fi
