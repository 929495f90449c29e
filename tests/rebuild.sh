#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures a build folder does what its sources and settings say as they change, in a
# clone of the tree as it stands (snapshot.sh): CMake's package and install targets
# build what they pack on a fresh build; an edit to the program, the man page, LICENSE,
# the READMEs or project()'s version and description, with NEWS's entry of that version
# (the .deb's and the .rpm's changelogs, the release notes, the .tar.gz's and the .deb's
# package notes, the PKGBUILD and its .SRCINFO), reaches every package, the container image, every version field of
# greet.exe and the manifests of Windows' package managers at the next build, with no
# configure by hand; a new release address reaches the manifests and the image, and one
# that is not a folder's is refused; package_source packs the sources alone; the
# realtime test is outside a plain ctest run; a compiler outside PATH builds; a build
# that must make every target fails where one cannot be made; GREET_WINDOWS=OFF packs
# and registers nothing of Windows, and says nothing of it; GREET_BUILD_TARGETS builds
# the targets it names alone, and refuses a name that is no target's; a C library other
# than musl makes no package at all, and says why, while its install carries that
# library's license notice, from where Debian, Arch and Fedora keep it, and where there
# is none, configure refuses and names the setting; a sanitizer build on another C library than the shared glibc
# is refused at configure; a packing tool removed after configure is looked for again;
# a GREET_LIBC set by hand stays set when musl is installed later; and after the test
# command's configure, the default preset builds this machine's greet alone again. What
# cannot be tried here is named, and the check is then skipped.
# usage: rebuild.sh SOURCE-DIR ARCHIVE DEB [TARGET=ARCHIVE...]: this machine's row's
# ARCHIVE and Debian architecture, then each Windows row's name and ARCHIVE, as the
# table gives them
set -eu
src=$1 archive=$2 deb_arch=$3
shift 3
windows=$*
here=$(cd "$(dirname "$0")" && pwd)
. "$here/first-line.sh"
. "$here/snapshot.sh"
. "$here/check.sh"
snapshot "$src" "$work/src" || exit $?
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
s=$work/src out=$work/src/build
version=$(sed -n 's/^project(greet VERSION \([0-9.]*\) .*/\1/p' "$s/CMakeLists.txt")

# A fresh build folder, inside the source tree as the presets put it: the package and
# install targets alone, with nothing built first.
quiet cmake -S "$s" -B "$out" -DBUILD_TESTING=OFF -DGREET_BUILD_TARGETS=all -DGREET_RELEASE_CHECKS=ON
if grep -q "no packages are made" "$work/log"; then
	echo "packages are made of the musl build only, and this one is not: skipped"
	exit 77
fi
quiet cmake --build "$out" --target package || fail "the package target failed on a fresh build"
tgz=$out/greet-$version-$archive.tar.gz
top=greet-$version-$archive
# the build's greet, which the build does not strip, as the package strips it
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$out/CMakeCache.txt")
"$strip" -o "$work/stripped" "$out/greet"
tar -xzOf "$tgz" "$top/bin/greet" | cmp -s - "$work/stripped" || fail "the package target packed another greet"
quiet cmake --build "$out" --target install -- DESTDIR="$work/dest" || fail "the install target failed"
[ -x "$work/dest/usr/local/bin/greet" ] || fail "the install target installed no greet"

# package_source: the sources, not the build folder or .git, in one archive, dated by
# the commit, and kept beside the packages that packages makes.
quiet cmake --build "$out" --target package_source
set -- "$out"/greet-*-Source*
[ $# -eq 1 ] || fail "package_source made $#: $*"
dated=$(date -u -d "@$(git -C "$s" log -1 --format=%ct)" '+%Y-%m-%d %H:%M:%S')
[ "$(TZ=UTC0 tar --full-time -tvzf "$1" | awk '{ print $4, $5 }' | sort -u)" = "$dated" ] ||
	fail "package_source is not dated by the commit, $dated: $(TZ=UTC0 tar --full-time -tvzf "$1" | head -n 3)"
! tar -tzf "$1" | grep -E '/(build|\.git)/' >/dev/null || fail "package_source packed $(tar -tzf "$1" | grep -cE '/(build|\.git)/') files of build/ or .git/"
tar -tzf "$1" | grep -q '/test/main\.cpp$' || fail "package_source packed no test/main.cpp"

# Edits to every source of a package, and a new version and description.
quiet cmake --build "$out" --target packages
sed -i 's/"Hello\.\.\.\.\.\.\\n"/"Edited......\\n"/' "$s/test/main.cpp"
echo '.\" Edited page.' >>"$s/doc/greet.1"
echo "Edited LICENSE." >>"$s/LICENSE"
echo "Edited README." >>"$s/doc/README-Windows.txt"
echo "Edited README." >>"$s/doc/README-Linux.txt"
sed -i "s/^project(greet VERSION $version /project(greet VERSION 2.3.4 /" "$s/CMakeLists.txt"
sed -i 's/DESCRIPTION "[^"]*"/DESCRIPTION "Edits the description"/' "$s/CMakeLists.txt"
grep -q "VERSION 2.3.4" "$s/CMakeLists.txt" || fail "project() not edited"
# and NEWS's entry of the new version, on top of the old ones, dated today: rpmlint
# takes a later day for an error, and each entry is of a later day than the one below
# it, so each old one not before the one above it is moved to the day before that
day=$(date -u +%F)
above=$day
grep -n '^[0-9][0-9.]* ([0-9-]*)$' "$s/NEWS" | while IFS=: read -r line heading; do
	dated=${heading##*(} dated=${dated%)}
	if [ ! "$dated" \< "$above" ]; then
		dated=$(date -u -d "$above -1 day" +%F)
		sed -i "${line}s/([0-9-]*)\$/($dated)/" "$s/NEWS"
	fi
	above=$dated
done
sed -i "0,/^[0-9][0-9.]* (/s//2.3.4 ($day)\n- Edited NEWS: the changes of 2.3.4.\n\n&/" "$s/NEWS"
grep -q "^2.3.4 ($day)$" "$s/NEWS" || fail "NEWS not edited"
# the day's names, as date gives them, for the formats of Debian and RPM
deb_day=$(LC_ALL=C date -u -R -d "$day") rpm_day=$(LC_ALL=C date -u -d "$day" '+%a %b %d %Y')
quiet cmake --build "$out" --target packages
p=$out/packages
# NEWS's 2.3.4 reached every .deb's changelog (the new entry first, dated by NEWS, and the
# old ones still there), every .rpm's %changelog and the release notes, which hold 2.3.4's
# entry alone: CHANGE, a line of it as NEWS has it, is in each
news_reached() { # CHANGE
	deb_change=$(echo "$1" | sed 's/^- /  * /; s/^  \([^*]\)/    \1/')
	if command -v dpkg-deb >/dev/null; then
		for deb in "$p"/greet_2.3.4_*.deb; do
			dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/greet/changelog.gz | gzip -dc >changelog
			[ "$(head -n 1 changelog)" = "greet (2.3.4) unstable; urgency=medium" ] &&
				grep -qxF "$deb_change" changelog &&
				[ "$(grep -m 1 '^ -- ' changelog | sed 's/.*>  //')" = "$deb_day" ] &&
				grep -q "^greet ($version) " changelog ||
				fail "${deb##*/}'s changelog is not of the edited NEWS ($1): $(head -n 6 changelog)"
		done
	fi
	if ! command -v rpm >/dev/null || [ -z "$(ls "$p"/greet-2.3.4-1.*.rpm 2>/dev/null)" ]; then
		skip "rpm is not installed, or made no .rpm: no .rpm's changelog is checked"
	else
		for rpm in "$p"/greet-2.3.4-1.*.rpm; do
			rpm -qp --changelog "$rpm" >changelog 2>&1
			[ "$(head -n 1 changelog)" = "* $rpm_day greet maintainers <maintainers@greet.invalid> - 2.3.4-1" ] &&
				grep -qxF -- "$1" changelog &&
				grep -q "^\* .* - $version-1$" changelog ||
				fail "${rpm##*/}'s %changelog is not of the edited NEWS ($1): $(head -n 6 changelog)"
		done
	fi
	notes=$p/greet-2.3.4-release-notes.txt
	[ -f "$notes" ] || fail "no greet-2.3.4-release-notes.txt: $(ls "$p")"
	[ "$(sed -n 1,2p "$notes")" = "$(printf 'greet 2.3.4 (%s)\n' "$day")" ] &&
		grep -qxF -- "$1" "$notes" && [ "$(grep -c '^- ' "$notes")" = 1 ] ||
		fail "the release notes are not 2.3.4's entry of the edited NEWS ($1): $(cat "$notes")"
}
mkdir "$work/look" && cd "$work/look"
top=greet-2.3.4-$archive
[ -f "$p/$top.tar.gz" ] || fail "no $top.tar.gz: $(ls "$p")"
tar -xzf "$p/$top.tar.gz"
[ "$(first_line "$top/bin/greet")" = "Edited......" ] || fail "the .tar.gz has the old program"
gzip -dc "$top/share/man/man1/greet.1.gz" >page
grep -q '^\.\\" Edited page\.$' page || fail "the .tar.gz has the old man page"
grep -q '^\.TH GREET 1 [0-9-]* "greet 2\.3\.4"' page || fail "the man page is not of version 2.3.4"
grep -q '^greet \\- edits the description$' page || fail "the man page has the old description"
grep -q "^Edited LICENSE.$" "$top/share/doc/greet/LICENSE" || fail "the .tar.gz has the old LICENSE"
head -n 1 "$top/README" | grep -q "^greet 2.3.4 for Linux" && grep -q "^Edited README.$" "$top/README" ||
	fail "the .tar.gz has the old README"
if ! command -v dpkg-deb >/dev/null; then
	skip "dpkg-deb is not installed: no .deb is checked"
else
	deb=$p/greet_2.3.4_$deb_arch.deb
	[ -f "$deb" ] || fail "no $deb: $(ls "$p")"
	[ "$(dpkg-deb -f "$deb" Version)" = 2.3.4 ] || fail "$deb: Version $(dpkg-deb -f "$deb" Version)"
	[ "$(dpkg-deb -f "$deb" Description | head -n 1)" = "edits the description" ] ||
		fail "$deb: the old description: $(dpkg-deb -f "$deb" Description | head -n 1)"
	mkdir deb && dpkg-deb -x "$deb" deb
	[ "$(first_line deb/usr/bin/greet)" = "Edited......" ] || fail "the .deb has the old program"
	grep -q "^ Edited LICENSE.$" deb/usr/share/doc/greet/copyright || fail "the .deb's copyright has the old LICENSE"
	gzip -dc deb/usr/share/man/man1/greet.1.gz | cmp -s - page || fail "the .deb has the old man page"
fi
news_reached "- Edited NEWS: the changes of 2.3.4."
# the PKGBUILD and its .SRCINFO, which makepkg prints of it: of 2.3.4, and of its
# source archive
if [ -z "$(sed -n 's/^GREET_MAKEPKG:[A-Z]*=//p' "$out/CMakeCache.txt")" ]; then
	skip "makepkg is not installed: no PKGBUILD is made"
else
	pkgbuild=$p/greet-2.3.4-pkgbuild
	[ -f "$pkgbuild/PKGBUILD" ] && [ -f "$pkgbuild/.SRCINFO" ] || fail "no PKGBUILD of 2.3.4: $(ls "$p")"
	grep -qx "pkgver=2.3.4" "$pkgbuild/PKGBUILD" || fail "the PKGBUILD is not of 2.3.4: $(grep pkgver "$pkgbuild/PKGBUILD")"
	grep -qx "	pkgver = 2.3.4" "$pkgbuild/.SRCINFO" || fail "the .SRCINFO is not of 2.3.4: $(grep pkgver "$pkgbuild/.SRCINFO")"
	grep -q "^	source = .*/greet-2.3.4-Source.tar.gz$" "$pkgbuild/.SRCINFO" ||
		fail "the .SRCINFO's source is not 2.3.4's archive: $(grep source "$pkgbuild/.SRCINFO")"
fi
# every package note says 2.3.4: the .tar.gz's generic one and the .deb's
if ! command -v readelf >/dev/null; then
	skip "readelf (binutils) is not installed: no package note is read"
elif [ ! -f "$out/greet.note" ]; then
	skip "this linker writes no package note (GNU ld 2.39 on): none is read"
else
	. "$here/headers.sh"
	note=$(elf_note "$top/bin/greet") || note=none
	case $note in '{"type":"generic","name":"greet","version":"2.3.4","architecture":'*) ;;
	*) fail "the .tar.gz's greet's package note is not of 2.3.4: $note" ;;
	esac
	if [ -d deb ]; then
		note=$(elf_note deb/usr/bin/greet) || note=none
		[ "$note" = '{"type":"deb","name":"greet","version":"2.3.4","architecture":"'"$deb_arch"'"}' ] ||
			fail "the .deb's greet's package note is not of 2.3.4: $note"
	fi
fi
# the container image: of the new version and description, and this machine's image
# holds the edited program
oci=$p/greet-2.3.4-oci.tar
if ! command -v jq >/dev/null; then
	skip "jq is not installed: the container image is not checked"
elif [ ! -f "$oci" ]; then
	fail "no greet-2.3.4-oci.tar: $(ls "$p")"
else
	mkdir oci && tar -xf "$oci" -C oci
	blob() { echo "oci/blobs/sha256/${1#sha256:}"; } # DIGEST
	index=$(blob "$(jq -r '.manifests[0].digest' oci/index.json)")
	[ "$(jq -r '.annotations."org.opencontainers.image.version"' "$index")" = 2.3.4 ] ||
		fail "the image is not of version 2.3.4: $(jq -c .annotations "$index")"
	[ "$(jq -r '.annotations."org.opencontainers.image.description"' "$index")" = "Edits the description" ] ||
		fail "the image has the old description: $(jq -c .annotations "$index")"
	found=""
	for manifest in $(jq -r '.manifests[].digest' "$index"); do
		layer=$(blob "$(jq -r '.layers[0].digest' "$(blob "$manifest")")")
		! tar -xzOf "$layer" usr/bin/greet | cmp -s - "$top/bin/greet" || found=yes
	done
	[ -n "$found" ] || fail "the image has the old program"
fi
first=""
for zip in $windows; do
	target=${zip%%=*} zip=greet-2.3.4-${zip#*=}.zip
	if [ ! -f "$out/$target/greet.exe" ]; then
		skip "$target is not built here: no $zip is checked"
		continue
	fi
	[ -f "$p/$zip" ] || fail "no $zip: $(ls "$p")"
	first=${first:-$zip}
	mkdir "${zip%.zip}" && (cd "${zip%.zip}" && cmake -E tar xf "$p/$zip")
	for txt in LICENSE:LICENSE README:README; do
		grep -q "^Edited ${txt#*:}.$(printf '\r')\$" "${zip%.zip}/${txt%%:*}.txt" || fail "$zip has the old ${txt%%:*}.txt"
	done
	head -n 1 "${zip%.zip}/README.txt" | grep -q "^greet 2.3.4 for Windows" || fail "$zip's README is not of version 2.3.4"
	# the version resource's strings are UTF-16
	tr -d '\0' <"${zip%.zip}/greet.exe" | grep -aq "Edits the description" || fail "$zip: greet.exe has the old description"
	for field in FileVersion ProductVersion; do
		tr -d '\0' <"${zip%.zip}/greet.exe" | grep -aq "${field}2\.3\.4" || fail "$zip: greet.exe's $field is not 2.3.4"
	done
	# and the fixed numbers, after the signature of their block: its own version, then
	# the file's and the product's, 2.3.4.0, as two DWORDs each, major and minor first
	fixed=$(od -An -tx1 -v "${zip%.zip}/greet.exe" | tr -s ' \n' '  ' |
		sed -n 's/.* bd 04 ef fe .. .. .. .. \(\(.. \)\{16\}\).*/\1/p')
	[ "$fixed" = "03 00 02 00 00 00 04 00 03 00 02 00 00 00 04 00 " ] ||
		fail "$zip: greet.exe's fixed file and product versions are not 2.3.4.0: $fixed"
	tr -d '\0' <"${zip%.zip}/greet.exe" | grep -aq "Edited\.\.\.\.\.\." || fail "$zip has the old greet.exe"
done
if [ -n "$first" ]; then
	winget=$p/greet-2.3.4-winget/greet.greet
	grep -qx 'PackageVersion: "2.3.4"' "$winget.installer.yaml" || fail "winget's installer manifest is not of version 2.3.4"
	grep -qx 'ShortDescription: "Edits the description"' "$winget.locale.en-US.yaml" ||
		fail "winget's locale manifest has the old description"
	grep -qF "$(sha256sum <"$p/$first" | cut -d' ' -f1)" "$p/greet-2.3.4-scoop/greet.json" ||
		fail "scoop's manifest has not the new .zip's SHA-256"
fi
# NEWS alone edited, no version with it: it reaches the changelogs and the notes too.
sed -i 's/^- Edited NEWS: the changes of 2\.3\.4\.$/&\n  Edited again./' "$s/NEWS"
grep -qx "  Edited again." "$s/NEWS" || fail "NEWS not edited again"
quiet cmake --build "$out" --target packages
news_reached "  Edited again."
# The release address, set with a slash at its end, which neither the manifests nor the
# image's source keep; and an address that a file's name cannot be added to is refused,
# whatever is built.
quiet cmake -S "$s" -B "$out" -DGREET_RELEASE_URL=https://downloads.greet.invalid/2.3.4/
quiet cmake --build "$out" --target packages
if [ -n "$first" ]; then
	for m in "$winget.installer.yaml" "$p/greet-2.3.4-scoop/greet.json"; do
		grep -qF "\"https://downloads.greet.invalid/2.3.4/$first\"" "$m" ||
			fail "${m##*/} does not follow the release address: $(grep -i url "$m")"
	done
fi
if command -v jq >/dev/null && [ -f "$out/oci/index.json" ]; then
	index=$out/oci/blobs/sha256/$(jq -r '.manifests[0].digest' "$out/oci/index.json" | sed 's/^sha256://')
	source=$(jq -r '.annotations."org.opencontainers.image.source"' "$index")
	[ "$source" = https://downloads.greet.invalid/2.3.4 ] || fail "the image's source is $source"
fi
for url in "https://downloads.greet.invalid/get?v=2.3.4" "ftp://downloads.greet.invalid/2.3.4"; do
	! cmake -S "$s" -B "$out" -DGREET_WINDOWS=OFF "-DGREET_RELEASE_URL=$url" >"$work/log" 2>&1 ||
		fail "the release address $url was taken"
done
quiet cmake -S "$s" -B "$out" -DGREET_RELEASE_URL= -DGREET_WINDOWS=ON
# each file or folder of the old version that is left, whichever of them are
left=$(cd "$p" && for f in greet-"$version"* greet_"$version"*; do [ ! -e "$f" ] || echo "$f"; done)
[ -z "$left" ] || fail "packages of the old version are left: $left"
[ -f "$out/greet-$version-Source.tar.gz" ] || fail "packages removed the source package"
cd "$work"

# The realtime test waits 34 minutes: only ctest -C realtime runs it.
quiet cmake -S "$s" -B "$out" -DBUILD_TESTING=ON
grep -q "GoogleTest is not installed" "$work/log" && gtest="" || gtest=yes
quiet cmake --build "$out" # GoogleTest's cases are listed once built
if [ -n "$gtest" ]; then
	! ctest --test-dir "$out" -N | grep -q Realtime || fail "a plain ctest runs the realtime test"
	ctest --test-dir "$out" -N -C realtime -L realtime | grep -q Realtime || fail "ctest -C realtime does not run the realtime test"
else
	skip "GoogleTest is not installed: the realtime test's registration is not checked"
fi

# A build that must make every target fails where one cannot be made.
if cmake -S "$s" -B "$work/every" -DBUILD_TESTING=OFF -DGREET_REQUIRE_ALL_TARGETS=ON \
	"-DGREET_linux-aarch64_CXX=$work/no-such-g++" >"$work/log" 2>&1; then
	fail "GREET_REQUIRE_ALL_TARGETS=ON configured without the compiler of linux-aarch64"
fi
tr -s ' \n' '  ' <"$work/log" | grep -q "linux-aarch64 cannot be built here: its compiler $work/no-such-g++ (GREET_linux-aarch64_CXX) is not found" ||
	fail "GREET_REQUIRE_ALL_TARGETS=ON failed without naming the target and its compiler: $(cat "$work/log")"

# A cross compiler given by its full path, outside PATH, to a folder built before with
# the one on PATH.
if ! command -v aarch64-linux-gnu-g++ >/dev/null; then
	skip "aarch64-linux-gnu-g++ is not installed: a compiler outside PATH is not tried"
else
	mkdir "$work/opt"
	# it leaves a mark for each file it compiles, since the one on PATH would build too
	printf '#!/bin/sh\nfor a; do [ "$a" != -c ] || echo >>"%s"; done\nexec %s "$@"\n' \
		"$work/opt/used" "$(command -v aarch64-linux-gnu-g++)" >"$work/opt/aarch64-linux-gnu-g++"
	chmod +x "$work/opt/aarch64-linux-gnu-g++"
	quiet cmake -S "$s" -B "$out" "-DGREET_linux-aarch64_CXX=$work/opt/aarch64-linux-gnu-g++"
	quiet cmake --build "$out" --target linux-aarch64 || fail "a compiler outside PATH does not build"
	[ -s "$work/opt/used" ] || fail "the compiler given outside PATH was not used: the one on PATH was"
fi

# One target named beside this machine's: its build alone, and only its packages beside
# this machine's (and the release notes, of every build); and a name that is no
# target's is refused.
if ! command -v aarch64-linux-gnu-g++ >/dev/null; then
	skip "aarch64-linux-gnu-g++ is not installed: GREET_BUILD_TARGETS is not tried"
else
	quiet cmake -S "$s" -B "$work/one" -DBUILD_TESTING=OFF -DGREET_BUILD_TARGETS=linux-aarch64
	quiet cmake --build "$work/one" --target packages
	built=$(cd "$work/one" && for f in */CMakeCache.txt; do echo "${f%/*}"; done)
	[ "$built" = linux-aarch64 ] || fail "GREET_BUILD_TARGETS=linux-aarch64 built $(echo $built)"
	for f in $(awk '{ print $2 }' "$work/one/packages/SHA256SUMS"); do
		case $f in
		*aarch64* | *_arm64.deb* | *"-$archive."* | *"_$deb_arch."* | *".$(uname -m)."* | *"-$(uname -m).pkg."* | *-oci.tar | *-release-notes.txt) ;;
		*-Source.tar.gz | *-pkgbuild/* | *.src.rpm) ;; # the sources, of every target
		*) fail "GREET_BUILD_TARGETS=linux-aarch64 packed another target's $f" ;;
		esac
	done
	grep -q "_arm64\.deb$" "$work/one/packages/SHA256SUMS" || fail "GREET_BUILD_TARGETS=linux-aarch64 packed no arm64 .deb"
	! cmake -S "$s" -B "$work/one" -DGREET_BUILD_TARGETS=linux-arm64 >"$work/log" 2>&1 ||
		fail "GREET_BUILD_TARGETS=linux-arm64, no target's name, was taken"
	tr -s ' \n' '  ' <"$work/log" | grep -q "name some of linux-i686, linux-aarch64" || fail "GREET_BUILD_TARGETS=linux-arm64 was refused without the targets' names: $(cat "$work/log")"
fi

# Windows left out of a folder that had it: no .zip, no Windows case, no word of it.
git -C "$s" checkout -q test/main.cpp # the packages' checks want the greeting
quiet cmake -S "$s" -B "$out" -DGREET_WINDOWS=OFF -DBUILD_TESTING=ON
quiet cmake --build "$out" --target packages
! ls "$out"/packages/*.zip >/dev/null 2>&1 || fail "GREET_WINDOWS=OFF still packs greet.exe"
! grep -q zip "$out/packages/SHA256SUMS" || fail "GREET_WINDOWS=OFF still sums a .zip"
! ls -d "$out"/packages/greet-*-winget "$out"/packages/greet-*-scoop >/dev/null 2>&1 ||
	fail "GREET_WINDOWS=OFF leaves the manifests of Windows' package managers: $(ls "$out/packages")"
! grep -q 'winget\|scoop' "$out/packages/SHA256SUMS" || fail "GREET_WINDOWS=OFF still sums a manifest"
! ctest --test-dir "$out" -N | grep -q ' windows[.-]' || fail "GREET_WINDOWS=OFF still registers Windows cases"
if [ -n "$gtest" ]; then
	ctest --test-dir "$out" -R '^release\.packages$' --no-tests=error --output-on-failure >"$work/log" 2>&1 ||
		fail "release.packages failed with GREET_WINDOWS=OFF: $(cat "$work/log")"
	! grep -qi "skipped\|mingw\|greet.exe" "$work/log" || fail "GREET_WINDOWS=OFF: release.packages says: $(cat "$work/log")"
fi

# Another C library in the same folder: no package, and the old ones gone.
quiet cmake -S "$s" -B "$out" -DGREET_LIBC=glibc-static
quiet cmake --build "$out"
if cmake --build "$out" --target packages >"$work/log" 2>&1; then
	fail "the packages target made packages of a greet linked against glibc-static"
fi
grep -q "packages are made of the musl build only" "$work/log" || fail "the packages target refused without the reason: $(cat "$work/log")"
! ls "$out"/packages/greet* >/dev/null 2>&1 || fail "packages are left of another C library: $(ls "$out/packages")"
cmake --build "$out" --target package >"$work/log" 2>&1 && fail "the package target packed a greet linked against glibc-static"
tr -s ' \n' '  ' <"$work/log" | grep -q "packages are made of the musl build only: build with musl" ||
	fail "the package target refused glibc-static without the reason: $(tail -n 5 "$work/log")"
quiet cmake --install "$out" --prefix "$work/glibc"
cmp -s "$work/glibc/share/doc/greet/LICENSE.glibc" /usr/share/doc/libc6/copyright ||
	fail "the install of a greet linked against glibc-static lacks glibc's license notice: $(ls "$work/glibc/share/doc/greet")"
# Where no musl is found (Debian's hidden, in a mount namespace of its own), glibc's
# notices are taken from where the system keeps them: at Arch's and Fedora's
# /usr/share/licenses/glibc (laid over /usr/share, with Debian's hidden), the install
# holds them; where there are none, configure refuses and names the setting, rather than
# the install failing.
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
	mkdir -p "$work/share/licenses/glibc" "$work/share-work"
	printf 'the LGPL\n' >"$work/share/licenses/glibc/COPYING.LIB"
	printf 'the other licenses\n' >"$work/share/licenses/glibc/LICENSES"
	# shellcheck disable=SC2016 # for the shell in the namespace
	no_musl='for d in /usr/lib/*-linux-musl* /usr/include/*-linux-musl* /usr/share/doc/musl-dev /usr/share/doc/libc6; do
			[ ! -d "$d" ] || mount -t tmpfs -o mode=0755 greet "$d" || exit; done'
	unshare -m --propagation private sh -c "$no_musl"' && cmake -S "$1" -B "$2" -DBUILD_TESTING=OFF -DGREET_WINDOWS=OFF' \
		sh "$s" "$work/no-notice" >"$work/log" 2>&1 && fail "configure took a static glibc whose notice is nowhere"
	tr -s ' \n' '  ' <"$work/log" | grep -q "set GREET_GLIBC_NOTICE to glibc's notices" ||
		fail "configure refused a glibc without a notice, but not by the setting: $(tail -n 20 "$work/log")"
	# (the overlay first: it shows the folders beneath it, not what is mounted on them)
	unshare -m --propagation private sh -c \
		'mount -t overlay greet -o "lowerdir=/usr/share,upperdir=$1/share,workdir=$1/share-work" /usr/share && '"$no_musl"' &&
		cmake -S "$2" -B "$1/arch-glibc" -DBUILD_TESTING=OFF -DGREET_WINDOWS=OFF &&
		cmake --build "$1/arch-glibc" && cmake --install "$1/arch-glibc" --prefix "$1/arch-glibc-install"' \
		sh "$work" "$s" >"$work/log" 2>&1 || fail "a static glibc with Arch's notices failed: $(tail -n 20 "$work/log")"
	cmp -s "$work/arch-glibc-install/share/doc/greet/LICENSE.glibc" "$work/share/licenses/glibc/COPYING.LIB" &&
		cmp -s "$work/arch-glibc-install/share/doc/greet/LICENSE.glibc-LICENSES" "$work/share/licenses/glibc/LICENSES" ||
		fail "the install of a static glibc lacks Arch's glibc notices: $(ls "$work/arch-glibc-install/share/doc/greet")"
else
	skip "hiding musl takes root and unshare: glibc's notices at Arch's and Fedora's place are not tried"
fi

# Sanitizers need the shared glibc: with another C library, configure refuses and says so.
if cmake -S "$s" -B "$work/sanitize" -DBUILD_TESTING=OFF -DGREET_SANITIZE=address >"$work/log" 2>&1; then
	fail "GREET_SANITIZE=address configured with $(sed -n 's/^GREET_LIBC:STRING=//p' "$work/sanitize/CMakeCache.txt" | grep . || echo musl)"
fi
tr -s ' \n' '  ' <"$work/log" | grep -q "set GREET_LIBC=glibc too" || fail "GREET_SANITIZE was refused without what to set: $(cat "$work/log")"

# A packing tool that configure found and that is gone since (rpm, hidden in a mount
# namespace of its own) is looked for again: the next configure says no .rpm is made,
# and the packages are made without it.
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v rpmbuild >/dev/null; then
	quiet cmake -S "$s" -B "$work/tool" -DBUILD_TESTING=OFF -DGREET_WINDOWS=OFF
	unshare -m --propagation private sh -c '. "$1/hide.sh" && hide rpm >/dev/null 2>&1 &&
		cmake -S "$2" -B "$3" && cmake --build "$3" --target packages' sh "$here" "$s" "$work/tool" \
		>"$work/log" 2>&1 || fail "without rpm, the packages of a build configured with it failed: $(tail -n 20 "$work/log")"
	grep -q "rpmbuild (rpm) is not installed: no .rpm is made" "$work/log" ||
		fail "configure did not see rpm gone: $(grep -i rpm "$work/log" | head -n 5)"
	! ls "$work/tool/packages/"*.rpm >/dev/null 2>&1 || fail "an .rpm was made without rpm"
else
	skip "hiding rpm takes root, unshare and rpm: a tool gone after configure is not tried"
fi

# GREET_LIBC set by hand, first where musl is missing, then where it is installed.
quiet cmake -S "$s" -B "$work/hand" -DBUILD_TESTING=OFF -DGREET_WINDOWS=OFF \
	-DGREET_MUSL_DIR=/nonexistent -DGREET_LIBC=glibc-static
musl=$(sed -n 's/^GREET_MUSL_DIR:PATH=//p' "$out/CMakeCache.txt")
quiet cmake -S "$s" -B "$work/hand" -DGREET_MUSL_DIR="$musl"
grep -q "greet is linked against glibc-static" "$work/log" || fail "a hand-set GREET_LIBC was overridden: $(cat "$work/log")"

# The README's build command after the test command's configure, in the one folder the
# two presets share: the default preset builds this machine's greet alone again, with
# neither the ci preset's targets and release checks nor the test command's
# GREET_REQUIRE_ALL_TARGETS left in the cache.
rm -rf "$out"
(cd "$s" && cmake --preset ci -DGREET_REQUIRE_ALL_TARGETS=ON) >"$work/log" 2>&1 || true
(cd "$s" && cmake --preset default) >"$work/log" 2>&1 ||
	fail "the default preset did not configure after the ci preset: $(tail -n 20 "$work/log")"
grep -q "^-- Not asked for, and so not built" "$work/log" ||
	fail "after the ci preset, the default preset still asks for other targets: $(grep '^GREET_BUILD_TARGETS:' "$out/CMakeCache.txt")"
! ctest --test-dir "$out" -N | grep -q ' \(release\|lint\)\.' ||
	fail "after the ci preset, the default preset still registers the release checks: $(ctest --test-dir "$out" -N | grep -m 3 ' \(release\|lint\)\.')"
grep -qx 'GREET_REQUIRE_ALL_TARGETS:BOOL=OFF' "$out/CMakeCache.txt" ||
	fail "after the test command's configure, the default preset keeps $(grep '^GREET_REQUIRE_ALL_TARGETS:' "$out/CMakeCache.txt")"
[ -z "$skipped" ] || { echo "skipped: ${skipped#; }"; exit 77; }
