#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures the tree as it stands builds as its users and packagers build it, each way
# giving the packages of the default build (Unix Makefiles, in build/) byte for byte, by
# their SHA256SUMS: with Ninja; with Ninja Multi-Config, whose default build passes its
# cases under a plain ctest, and whose Debug build then passes its own; with a
# distribution's flags (dpkg-buildflags' CPPFLAGS,
# CXXFLAGS and LDFLAGS) exported for configure and build, which this machine's build
# takes and the other targets' do not (those that hold this machine's greet differ, and
# -g leaves it its debug sections, which the build does not strip); with a
# distribution's own package note in LDFLAGS
# (dh-package-notes), which this machine's greet then carries; with Fedora's flags, of
# link-time optimization and LDFLAGS whose packed relocations greet linked with musl
# must not take up, so that it still writes its line and its programs pass the cases
# that read them; from a source folder and a build folder outside it whose paths hold a
# space, shell metacharacters and a comma, where CMake's package target packs the same
# .tar.gz and the runners' scripts run their programs; from the source archive, which
# holds the files the project tracks and their date, unpacked where there is no git and
# built twice, a second apart, in two such folders; both built with a PATH that has none
# of the tools configure found; and with one job and with many on two cores. And
# packing builds nothing: no build runs inside the build; on a machine of a Linux row's
# own architecture, configure takes that row as the machine's own build, and on one
# whose kernel does not run a row's programs, that row has its runner. Where which files are the
# sources is not known (sources from `git archive`, a clone without git), package_source
# fails and says why.
# usage: builds.sh SOURCE-DIR
# shellcheck disable=SC2030,SC2031 # PATH and the flags are changed for one build, in its subshell
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/snapshot.sh"
. "$here/check.sh"
. "$here/first-line.sh"
unset CMAKE_GENERATOR CPPFLAGS CXXFLAGS LDFLAGS
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
snapshot "$1" "$work/git" || exit $?
s=$work/git
version=$(sed -n 's/^project(greet VERSION \([0-9.]*\) .*/\1/p' "$s/CMakeLists.txt")
odd="$work/x y&z'q,c" # a folder whose path sh and make would split or run, unquoted, and -Wl, split
mkdir "$odd"
cp -R "$s" "$odd/src"

# build SOURCE BUILD [ARG...]: configure with the ARGs, build, and make the packages,
# with cmake run by its full path; the build and the packages with the PATH in
# build_path, where it is set.
cmake=$(command -v cmake)
build() {
	from=$1 to=$2
	shift 2
	quiet "$cmake" -S "$from" -B "$to" -DBUILD_TESTING=OFF -DGREET_BUILD_TARGETS=all "$@" &&
		(PATH=${build_path:-$PATH} && quiet "$cmake" --build "$to" &&
			quiet "$cmake" --build "$to" --target packages)
}
# A PATH with none of the tools that configure found, as a build run by CMake's full
# path may have: built with it, a clone is still dated by its last commit.
mkdir "$work/bin"
for f in /usr/local/bin/* /usr/bin/* /bin/* /usr/sbin/* /sbin/*; do
	case ${f##*/} in cmake | cpack | ctest | git | dpkg | dpkg-deb | dpkg-query | rpmbuild | makepkg) continue ;; esac
	[ -e "$work/bin/${f##*/}" ] || ln -s "$f" "$work/bin/${f##*/}"
done
# build_found SOURCE BUILD [ARG...]: the same, built with that PATH
build_found() { (build_path=$work/bin && build "$@"); }
# same WHAT BUILD: its packages are the default build's
started=$(date +%s)
same() {
	cmp -s "$reference" "$2/packages/SHA256SUMS" ||
		fail "$1 gives other packages than the default build: $(diff "$reference" "$2/packages/SHA256SUMS")"
	echo "$1: the default build's packages ($(($(date +%s) - started)) s)"
	started=$(date +%s)
}

build "$s" "$s/build" -G "Unix Makefiles" || fail "the default build failed"
if grep -q "no packages are made" "$s/build/CMakeCache.txt" "$work/log" 2>/dev/null; then
	echo "packages are made of the musl build only, and this one is not: skipped"
	exit 77
fi
reference=$work/SHA256SUMS
cp "$s/build/packages/SHA256SUMS" "$reference"
same "the default build" "$s/build"
# Packing builds nothing, since it runs inside the build: the step that makes the
# .tar.gz, run alone after an edit, leaves the program as it was.
tgz=greet-$version-Linux-$(uname -m).tar.gz
rm "$s/build/packages/$tgz"
touch -d '+1 minute' "$s/test/main.cpp"
before=$(stat -c %Y "$s/build/greet")
quiet make -C "$s/build" -f CMakeFiles/packages.dir/build.make "packages/$tgz" ||
	fail "the step that makes $tgz failed"
[ "$(stat -c %Y "$s/build/greet")" = "$before" ] || fail "the step that makes $tgz built greet again"
git -C "$s" checkout -q test/main.cpp

if command -v ninja >/dev/null; then
	build "$s" "$s/build-ninja" -G Ninja || fail "the build with Ninja failed"
	same "Ninja" "$s/build-ninja"
	# Ninja Multi-Config, with the tests, whose configuration is taken at the build: the
	# default build's by default, which packs its packages; then another, whose cases run
	multi=$s/build-multi
	build "$s" "$multi" -G "Ninja Multi-Config" -DBUILD_TESTING=ON ||
		fail "the build with Ninja Multi-Config failed"
	same "Ninja Multi-Config" "$multi"
	if ctest --test-dir "$multi" -C Debug -N -R '^behaviour$' | grep -q 'Total Tests: 1'; then
		skip "GoogleTest (libgtest-dev) is not installed: no cases of Ninja Multi-Config's build are run"
	else
		# a plain ctest, without -C, takes the configuration built without --config
		quiet ctest --test-dir "$multi" -R '^linux\.(Greet|Image)\.' --no-tests=error ||
			fail "a plain ctest, without -C, in Ninja Multi-Config's build failed"
		echo "Ninja Multi-Config: a plain ctest runs the default build's cases"
		quiet "$cmake" --build "$multi" --config Debug --target greet-tests ||
			fail "the Debug build of Ninja Multi-Config failed"
		quiet ctest --test-dir "$multi" -C Debug -R '^linux\.(Greet|Image)\.' --no-tests=error ||
			fail "the cases of Ninja Multi-Config's Debug build failed"
		echo "Ninja Multi-Config: the Debug build passes its cases"
	fi
else
	skip "ninja (ninja-build) is not installed: no build with Ninja is tried"
fi

# ours WHAT BUILD: its packages are the default build's but those that hold this
# machine's greet (its .tar.gz, .deb, .rpm, pacman package, their SBOMs and the image), which its flags
# change, and they do
differs="greet-$version-Linux-$(uname -m).tar.gz greet_${version}_$(dpkg --print-architecture 2>/dev/null || true).deb
	greet-$version-1.$(uname -m).rpm greet-$version-1-$(uname -m).pkg.tar.zst"
ours() {
	differ=$(diff "$reference" "$2/packages/SHA256SUMS" | sed -n 's/^> [0-9a-f]*  //p')
	for f in $differ; do
		# shellcheck disable=SC2086,SC2116 # the names on one line, a blank between
		case " $(echo $differs) " in *" ${f%.cdx.json} "*) continue ;; esac
		[ "$f" = "greet-$version-oci.tar" ] || fail "$1 changed $f, which holds no program of this machine"
	done
	case $differ in *"-Linux-$(uname -m).tar.gz"*) ;; *) fail "$1 did not build this machine's greet as its flags say" ;; esac
	# shellcheck disable=SC2086,SC2116 # the names on one line
	echo "$1: the default build's packages but this machine's: $(echo $differ)"
}
# debugged PROGRAM WHAT: PROGRAM, built with -g, keeps what -g gives it, for a
# distribution's debug symbols: the build strips nothing, its packages do
debugged() {
	readelf -SW "$1" | grep -q ' \.debug_info ' || fail "$2: $1 has no debug sections: $(readelf -SW "$1")"
}
if command -v dpkg-buildflags >/dev/null; then
	(
		eval "$(dpkg-buildflags --export=sh)"
		# with the tests, as a distribution's build has them: they build libraries too
		build "$s" "$s/build-flags" -G "Unix Makefiles" -DBUILD_TESTING=ON ||
			fail "the build with dpkg-buildflags' flags failed"
		grep -qxF "CMAKE_CXX_FLAGS:STRING=$CXXFLAGS" "$s/build-flags/CMakeCache.txt" ||
			fail "this machine's build did not take CXXFLAGS: $(grep '^CMAKE_CXX_FLAGS:' "$s/build-flags/CMakeCache.txt")"
	) || exit 1
	# -g gives this machine's greet its debug sections, which its packages strip; its
	# build ID, the linker's digest of all it wrote, is another
	debugged "$s/build-flags/greet" "dpkg-buildflags' flags exported"
	ours "dpkg-buildflags' flags exported" "$s/build-flags"
	# As Debian builds a CMake project: the build type None, so that the flags are the
	# distribution's alone, and CPPFLAGS in CXXFLAGS, since CMake reads no CPPFLAGS. Then
	# this machine's greet is built as they say (-O2), and only what holds it differs:
	# the other targets are built for size, as by default.
	(
		eval "$(dpkg-buildflags --export=sh)"
		# shellcheck disable=SC2153 # CPPFLAGS is dpkg-buildflags', as eval set it
		export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
		build "$s" "$s/build-none" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=None ||
			fail "the build with dpkg-buildflags' flags and the build type None failed"
	) || exit 1
	debugged "$s/build-none/greet" "dpkg-buildflags' flags and the build type None"
	ours "dpkg-buildflags' flags and the build type None" "$s/build-none"
else
	skip "dpkg-buildflags (dpkg-dev) is not installed: no distribution's flags are tried"
fi

# As Fedora builds (redhat-rpm-config's %optflags and %build_ldflags, as %cmake exports
# them, with the build type None; without its compiler specs files, which are Fedora's
# alone): link-time optimization with fat objects, and LDFLAGS that pack relative
# relocations (DT_RELR), which musl before 1.2.4 does not apply, so that greet linked
# with them dies before its first line. greet writes its line, the cases that read the
# programs pass, and the install holds musl's notice. As root, musl is where Fedora's
# musl-devel and musl-libc-static put it (/usr/x86_64-linux-musl, with the compiler's
# multilib folder), its notice where musl-libc does, and Debian's own files, glibc's
# notice and dpkg are hidden in a mount namespace of the build's own.
fedora="" where="Debian's musl"
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && [ "$(uname -m)" = x86_64 ] &&
	[ -f /usr/lib/x86_64-linux-musl/libc.a ] && [ -f /usr/share/doc/musl-dev/copyright ]; then
	lib=$(basename "$(c++ -print-multi-os-directory)")
	root=$work/fedora/usr/x86_64-linux-musl
	mkdir -p "$root/$lib" "$root/include" "$work/fedora/usr/share/licenses/musl-libc" "$work/fedora-work"
	cp -a /usr/lib/x86_64-linux-musl/. "$root/$lib/"
	cp -a /usr/include/x86_64-linux-musl/. "$root/include/"
	cp /usr/share/doc/musl-dev/copyright "$work/fedora/usr/share/licenses/musl-libc/COPYRIGHT"
	# and no dpkg, which Fedora has not: a whiteout of each of its programs in the overlay
	mkdir -p "$work/fedora/usr/bin"
	for f in /usr/bin/dpkg*; do
		mknod "$work/fedora$f" c 0 0
	done
	# shellcheck disable=SC2016 # for the shell in the namespace
	fedora='mount -t overlay greet -o "lowerdir=/usr,upperdir=$3/fedora/usr,workdir=$3/fedora-work" /usr &&
		for d in /usr/lib/x86_64-linux-musl /usr/include/x86_64-linux-musl /usr/share/doc/musl-dev /usr/share/doc/libc6; do
			mount -t tmpfs -o mode=0755 greet "$d" || exit; done && '
	where="musl where Fedora has it"
fi
# shellcheck disable=SC2016 # for the shell that runs it
steps='"$1" -S "$2" -B "$2/build-relr" -DCMAKE_BUILD_TYPE=None && "$1" --build "$2/build-relr" --target greet greet-quick greet-canary greet-tests &&
	ctest --test-dir "$2/build-relr" -R "^linux\.Image\." && "$1" --install "$2/build-relr" --prefix "$3/fedora-install"'
(
	flags="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall"
	flags="$flags -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS"
	flags="$flags -fstack-protector-strong -fasynchronous-unwind-tables -fstack-clash-protection"
	# (and those of x86-64, where this machine is one)
	[ "$(uname -m)" != x86_64 ] || flags="$flags -m64 -march=x86-64 -mtune=generic -fcf-protection \
		-fno-omit-frame-pointer -mno-omit-leaf-frame-pointer"
	export CXXFLAGS="$flags"
	export LDFLAGS="-Wl,-z,relro -Wl,--as-needed -Wl,-z,pack-relative-relocs -Wl,-z,now -Wl,--build-id=sha1 -flto=auto -ffat-lto-objects"
	if [ -n "$fedora" ]; then
		unshare -m --propagation private sh -c "$fedora$steps" sh "$cmake" "$s" "$work"
	else
		sh -c "$steps" sh "$cmake" "$s" "$work"
	fi >"$work/log" 2>&1
) || fail "the build with Fedora's flags (-flto=auto, -z pack-relative-relocs) and $where failed: $(tail -n 30 "$work/log")"
line=$(first_line "$s/build-relr/greet")
[ "$line" = "Hello......" ] ||
	fail "built with -z pack-relative-relocs in LDFLAGS, greet wrote \"$line\" first, not its line"
grep -q -- "-flto=auto" "$s/build-relr/CMakeFiles/greet.dir/link.txt" ||
	fail "greet was not linked with Fedora's LDFLAGS: $(cat "$s/build-relr/CMakeFiles/greet.dir/link.txt")"
[ -z "$fedora" ] || grep -q "/usr/x86_64-linux-musl/[^ ]*/libc\.a" "$s/build-relr/CMakeFiles/greet.dir/link.txt" ||
	fail "greet was not linked against musl where Fedora has it: $(cat "$s/build-relr/CMakeFiles/greet.dir/link.txt")"
[ -s "$work/fedora-install/share/doc/greet/LICENSE.musl" ] ||
	fail "the install with $where holds no musl notice: $(ls "$work/fedora-install/share/doc/greet")"
echo "Fedora's flags (-flto=auto -ffat-lto-objects, -z pack-relative-relocs), $where: greet writes its line, its programs pass the cases that read them, and the install holds musl's notice"

# As Debian builds a package whose programs carry its package note: debian/rules includes
# dh-package-notes' package-notes.mk, which exports the note's facts and adds its specs
# file to LDFLAGS. greet then carries Debian's note, and none of its own, which would
# replace it.
specs=/usr/share/debhelper/dh_package_notes/debian-package-notes.specs
if [ ! -f "$specs" ]; then
	skip "dh-package-notes is not installed: no distribution's own package note is tried"
elif ! command -v readelf >/dev/null; then
	skip "readelf (binutils) is not installed: no distribution's own package note is read"
else
	(
		DEB_HOST_ARCH=$(dpkg --print-architecture)
		export LDFLAGS="-specs=$specs" DEB_VENDOR=Debian DEB_SOURCE_PACKAGE_NAME=greet \
			DEB_SOURCE_PACKAGE_VERSION="$version-1" DEB_HOST_ARCH \
			DEBUGINFOD_URLS=https://debuginfod.debian.net
		quiet "$cmake" -S "$s" -B "$s/build-noted" -DBUILD_TESTING=OFF &&
			quiet "$cmake" --build "$s/build-noted" --target greet
	) || fail "the build with dh-package-notes' specs file in LDFLAGS failed"
	. "$here/headers.sh"
	note=$(elf_note "$s/build-noted/greet") || note=none
	case $note in
	'{"type":"deb","os":"Debian","name":"greet","version":"'"$version"'-1",'*) ;;
	*) fail "with dh-package-notes' specs file in LDFLAGS, greet's package note is not Debian's: $note" ;;
	esac
	echo "dh-package-notes' specs file in LDFLAGS: greet carries Debian's package note"
fi

build_found "$odd/src" "$odd/build" -G "Unix Makefiles" || fail "the build in $odd failed"
same "a source and a build folder in $odd" "$odd/build"
quiet "$cmake" --build "$odd/build" --target package || fail "the package target failed in $odd"
cmp -s "$odd/build/$tgz" "$odd/build/packages/$tgz" ||
	fail "the package target packed another $tgz: $(tar -tzf "$odd/build/$tgz" | head -n 20)"
if grep -q "windows-wine10 cannot run here" "$odd/build/CMakeCache.txt" 2>/dev/null ||
	[ ! -x "$odd/build/runners/windows-wine10/wine" ]; then
	skip "the root of windows-wine10 is not made: no runner's script is run"
else
	runner=$(timeout 120 "$odd/build/runners/windows-wine10/wine" --version 2>&1) || true
	case $runner in wine-10*) ;; *) fail "windows-wine10's runner in $odd did not run Wine 10: $runner" ;; esac
fi

# The source archive: the files git tracks, and the two it adds, whatever else is in the
# source folder (build folders, and files that are not the project's).
mkdir "$s/l" && touch "$s/l/CMakeCache.txt" "$s/l/SECRET"
quiet "$cmake" --build "$s/build" --target package_source || fail "package_source failed"
archive=$s/build/greet-$version-Source.tar.gz
top=greet-$version-Source
{ git -C "$s" ls-files; echo cmake/source-date; echo cmake/source-files; } | LC_ALL=C sort >"$work/tracked"
tar -tzf "$archive" | sed -n "s|^$top/||p" | grep -v '/$' | grep . | LC_ALL=C sort >"$work/packed"
cmp -s "$work/tracked" "$work/packed" ||
	fail "the source archive holds other files than the project tracks: $(diff "$work/tracked" "$work/packed" | head -n 20)"
for unpacked in "$odd/one" "$odd/two"; do
	mkdir "$unpacked" && tar -xzf "$archive" -C "$unpacked"
	from=$unpacked/$top
	build_found "$from" "$from/out" -G "Unix Makefiles" ||
		fail "the source archive unpacked in $unpacked did not build"
	same "the source archive unpacked in $unpacked" "$from/out"
	sleep 1 # the second build a second later
done

# Where which files are the sources cannot be known, package_source fails and says why,
# rather than packing an archive of nothing: in sources unpacked from `git archive`, as
# code forges serve them, which carry no list of them; and in a clone where git is not
# installed, with SOURCE_DATE_EPOCH set so that it configures.
# refused WHAT SOURCE REASON [COMMAND...]: SOURCE configures, and its package_source
# fails, saying REASON; cmake run through COMMAND, where it is given
refused() {
	what=$1 from=$2 reason=$3
	shift 3
	quiet "$@" "$cmake" -S "$from" -B "$from/out" -DBUILD_TESTING=OFF || fail "$what did not configure"
	! "$@" "$cmake" --build "$from/out" --target package_source >"$work/log" 2>&1 ||
		fail "package_source packed $what: $(tar -tzf "$from/out/greet-$version-Source.tar.gz" | head -n 20)"
	grep -qF "$reason" "$work/log" ||
		fail "package_source failed in $what, but not because $reason: $(tail -n 20 "$work/log")"
	echo "$what: package_source refused, as $reason"
}
mkdir "$work/forge"
git -C "$s" archive HEAD | tar -x -C "$work/forge"
refused "sources unpacked from git archive" "$work/forge" "is neither a git clone nor an unpacked source archive"
# git hidden, in a mount namespace of its own
git=$(readlink -f "$(command -v git)")
# shellcheck disable=SC2016 # for the inner sh
hide_git() { unshare --map-root-user --mount sh -c 'mount --bind /dev/null "$1" && shift && exec "$@"' sh "$git" "$@"; }
if hide_git true 2>/dev/null; then
	git -c advice.detachedHead=false clone -q "$s" "$work/nogit"
	refused "a clone without git" "$work/nogit" "cannot list: install git" hide_git env SOURCE_DATE_EPOCH=1700000000
else
	skip "unshare cannot make a mount namespace here: package_source is not tried without git"
fi

# On a machine of another architecture, as dpkg's answers stand in for one's: the Linux
# row of its own architecture is this machine's build, and configure makes its packages
# once (an i386 machine); and a row that an x86 kernel runs itself is run by its runner
# elsewhere (linux-i686 by qemu on an arm64 machine).
dpkg=$(command -v dpkg || true) dpkg_query=$(command -v dpkg-query || true)
# as_machine ARCH: configure for all targets as on a machine of Debian architecture ARCH
as_machine() {
	mkdir -p "$work/$1"
	cat >"$work/$1/dpkg" <<-EOF
		#!/bin/sh
		[ "\$1" != --print-architecture ] || { echo $1; exit; }
		exec "$dpkg" "\$@"
	EOF
	cat >"$work/$1/dpkg-query" <<-EOF
		#!/bin/sh
		"$dpkg_query" "\$@" | sed 's/ amd64\$/ $1/'
	EOF
	chmod +x "$work/$1/dpkg" "$work/$1/dpkg-query"
	(PATH=$work/$1:$PATH && quiet "$cmake" -S "$s" -B "$s/build-$1" -DBUILD_TESTING=OFF -DGREET_BUILD_TARGETS=all) ||
		fail "an $1 machine's build did not configure"
}
if [ -n "$dpkg" ] && [ -n "$dpkg_query" ] && [ "$("$dpkg" --print-architecture)" = amd64 ]; then
	as_machine i386
	grep -q "linux-i686: built as this machine's own" "$work/log" ||
		fail "an i386 machine's build did not say that linux-i686 is its own: $(tail -n 20 "$work/log")"
	for arch in i386 amd64; do
		[ "$arch" = i386 ] || as_machine amd64
		! grep -q '^GREET_RUNNER_qemu_i386_static:' "$s/build-$arch/CMakeCache.txt" ||
			fail "an $arch machine's build runs linux-i686's programs by qemu"
	done
	as_machine arm64
	grep -q "linux-aarch64: built as this machine's own" "$work/log" ||
		fail "an arm64 machine's build did not say that linux-aarch64 is its own: $(tail -n 20 "$work/log")"
	grep -q '^GREET_RUNNER_qemu_i386_static:FILEPATH=/' "$s/build-arm64/CMakeCache.txt" ||
		fail "an arm64 machine's build does not run linux-i686's programs by qemu-i386-static"
else
	skip "this is no amd64 machine with dpkg: a machine of another architecture is not tried"
fi

# One job, and many, on two cores.
if [ "$(nproc)" -ge 2 ] && command -v taskset >/dev/null; then
	# the first two of the cores this check may run on
	two=$(taskset -pc $$ | sed 's/.*: //' | tr , '\n' | while IFS=- read -r a b; do seq "$a" "${b:-$a}"; done |
		head -n 2 | paste -sd, -)
	taskset -pc "$two" $$ >/dev/null
	for jobs in 1 32; do
		(CMAKE_BUILD_PARALLEL_LEVEL=$jobs && build "$s" "$s/build-j$jobs" -G "Unix Makefiles") ||
			fail "the build with $jobs jobs on cores $two failed"
		same "$jobs jobs on two cores ($two)" "$s/build-j$jobs"
	done
else
	skip "this machine has one core, or no taskset: no build on two cores is tried"
fi
[ -z "$skipped" ] || { echo "skipped: ${skipped#; }"; exit 77; }
