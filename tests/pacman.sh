#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures what the release gives Arch Linux works as Arch's tools use it:
# - the PKGBUILD pins the release's source archive by its SHA-256, under the release's
#   address, names Arch's architecture of every package beside it, and its .SRCINFO is
#   what makepkg --printsrcinfo prints of it;
# - makepkg, as a user who is not root, in a scratch folder with no network, builds the
#   PKGBUILD from the release's own source archive, with a makepkg.conf's flags, and its
#   check() (the build's own ctest) passes; the flags are in greet's compile and link
#   commands and in the program;
# - each pacman package, the release's and the one makepkg built, installs with pacman
#   into a scratch root, which then holds the program (of the package's architecture, as
#   Arch names it, which greets), the man page and the licenses, and nothing else;
#   `pacman -Qi` shows its version, license and architecture, and `pacman -R` leaves
#   nothing of it.
# makepkg runs in namespaces of its own, of no network and of its processes, which end
# with it, within 20 minutes; pacman needs root, so as another user this is skipped.
# usage: pacman.sh VERSION SOURCE-ARCHIVE PKGBUILD SRCINFO PACKAGE=RUNNER...
# (RUNNER: what runs the package's program here, empty for this kernel, none for nothing)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check.sh"
. "$here/first-line.sh"
version=$1 archive=$2 pkgbuild=$3 srcinfo=$4
shift 4
needs_root "pacman installs into a root, and makepkg is run as another user, by root alone"
PATH=$PATH:/usr/sbin:/sbin
needs makepkg pacman bsdtar zstd fakeroot setpriv unshare readelf
for f in "$archive" "$pkgbuild" "$srcinfo" "${1%%=*}"; do
	[ -f "$f" ] || fail "no $f: make the packages first (cmake --build BUILD --target packages)"
done
chmod 0755 "$work"

# Arch's name of a program's processor, by its ELF header: Arch Linux's, Arch Linux 32's,
# Arch Linux ARM's (ARMv7, hard float) and Arch Linux RISC-V's ports.
arch_of() {
	case $(readelf -h "$1" | sed -n 's/^ *Machine: *//p') in
	"Advanced Micro Devices X86-64") echo x86_64 ;;
	"Intel 80386") echo i686 ;;
	AArch64) echo aarch64 ;;
	ARM) echo armv7h ;;
	RISC-V) echo riscv64 ;;
	*) echo "no Arch port" ;;
	esac
}
# a .SRCINFO's or .PKGINFO's values of a key
values() { sed -n "s/^[[:space:]]*$2 = //p" "$1"; }

# The PKGBUILD and its .SRCINFO.
url=$(values "$srcinfo" source)
[ "${url##*/}" = "${archive##*/}" ] || fail "the PKGBUILD's source is $url, not the release's ${archive##*/}"
sum=$(sha256sum <"$archive" | cut -d' ' -f1)
[ "$(values "$srcinfo" sha256sums)" = "$sum" ] ||
	fail "the PKGBUILD pins $(values "$srcinfo" sha256sums), not the source archive's SHA-256, $sum"
archs=$(values "$srcinfo" arch | tr '\n' ' ' | sed 's/ $//')
for a in $archs; do
	case $a in x86_64 | i686 | aarch64 | armv7h | riscv64) ;; *) fail "the PKGBUILD's arch names $a, which is no architecture of Arch's" ;; esac
done
[ "$(values "$srcinfo" pkgver)" = "$version" ] || fail "the PKGBUILD is of version $(values "$srcinfo" pkgver), not $version"
[ -z "$(values "$srcinfo" depends)" ] || fail "the PKGBUILD depends on $(values "$srcinfo" depends)"
# (and makepkg run on this machine as a user who is not root, with no network, in a
# folder of its own: here, from the PKGBUILD alone)
as_user() { # FOLDER COMMAND...: as nobody, with no network, in FOLDER
	dir=$1
	shift
	chown -R nobody: "$dir"
	(cd "$dir" && timeout -s KILL 1200 unshare --net --pid --fork --kill-child --mount-proc \
		setpriv --reuid=nobody --regid=nogroup --clear-groups \
		env -i PATH="$PATH" HOME="$dir" LC_ALL=C "$@")
}
mkdir "$work/info"
cp "$pkgbuild" "$work/info/PKGBUILD"
as_user "$work/info" makepkg --printsrcinfo >"$work/srcinfo" 2>"$work/log" ||
	fail "makepkg --printsrcinfo failed: $(cat "$work/log")"
diff "$work/srcinfo" "$srcinfo" >"$work/diff" || fail "the .SRCINFO is not makepkg's of the PKGBUILD: $(cat "$work/diff")"
echo "the PKGBUILD pins ${archive##*/}, is of $archs, and its .SRCINFO is makepkg's"

# makepkg, from the source archive in its folder (nothing to download), with Arch's
# build flags of x86-64 but those of its processor alone, and its .pkg.tar.zst; with
# -frecord-gcc-switches, which keeps the compiler's options in the program.
# --nodeps: pacman has no record of the build's tools, which Debian installed.
build=$work/makepkg
mkdir "$build"
cp "$pkgbuild" "$archive" "$build/"
flags="-O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security -fstack-clash-protection -frecord-gcc-switches"
sed -e '/^CFLAGS=/d' -e '/^CXXFLAGS=/d' -e '/^LDFLAGS=/d' -e '/^PKGEXT=/d' /etc/makepkg.conf >"$build/makepkg.conf"
cat >>"$build/makepkg.conf" <<END
CFLAGS="$flags"
CXXFLAGS="\$CFLAGS -Wp,-D_GLIBCXX_ASSERTIONS"
LDFLAGS="-Wl,-O1,--sort-common,--as-needed,-z,relro,-z,now"
PKGEXT='.pkg.tar.zst'
BUILDENV=(!distcc !color !ccache check !sign)
END
status=0
as_user "$build" makepkg --config "$build/makepkg.conf" --nodeps >"$work/makepkg.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "makepkg failed ($status): $(tail -n 40 "$work/makepkg.log")"
grep -q "Starting check()" "$work/makepkg.log" || fail "makepkg ran no check(): $(tail -n 20 "$work/makepkg.log")"
grep -qE "100% tests passed, 0 tests failed out of [1-9]" "$work/makepkg.log" ||
	fail "check() ran no case: $(grep -A3 'Starting check' "$work/makepkg.log")"
# shellcheck disable=SC2009 # the folder anywhere in the arguments, as a fixed string, not a pattern
leftover=$(ps -eo args= | grep -F "$build" | grep -v grep || true)
[ -z "$leftover" ] || fail "makepkg left processes running: $leftover"
made=$(ls "$build"/greet-"$version"-1-*.pkg.tar.zst 2>/dev/null || true)
{ [ -n "$made" ] && [ "$(echo "$made" | wc -l)" -eq 1 ]; } || fail "makepkg made no one package: $(ls "$build")"
src=$build/src/build
# the flags in the compile and link commands, and in the program
grep -q -- "-fstack-clash-protection" "$src/compile_commands.json" ||
	fail "makepkg.conf's CXXFLAGS are not in greet's compile commands: $(head -c 600 "$src/compile_commands.json")"
grep -q -- "--sort-common" "$src/CMakeFiles/greet.dir/link.txt" ||
	fail "makepkg.conf's LDFLAGS are not in greet's link: $(cat "$src/CMakeFiles/greet.dir/link.txt")"
readelf -p .GCC.command.line "$src/greet" | grep -q -- "-fstack-clash-protection" ||
	fail "the program was not compiled with makepkg.conf's flags: $(readelf -p .GCC.command.line "$src/greet" | head -n 20)"
echo "makepkg, as nobody and with no network, built greet from ${archive##*/} with makepkg.conf's flags, and its check() passed"

# doc/packaging.md's makepkg command, as written, on the release's folders (the PKGBUILD's folder
# beside the source archive), as on an Arch Linux of x86-64: with Arch's own
# makepkg.conf (tests/arch-makepkg.conf: link-time optimization and a debug package),
# pacman's record of the build's tools (which Debian installed), and musl where Arch's
# musl package puts it, found through its musl-gcc: /usr/lib/musl/lib and
# /usr/lib/musl/include, the specs beside the library, the notice in
# /usr/share/licenses/musl. Debian's own musl files, and glibc's notice where Debian
# keeps it, are hidden, in a mount namespace of the build's own: /usr with Arch's files
# laid over it.
arch_made=""
command=$(sed -n '/^### Arch Linux: build it with makepkg/,/^### /p' "$here/../doc/packaging.md" |
	sed -n 's/^\(cd greet-VERSION-pkgbuild && .*makepkg[^&]*\) && sudo .*/\1/p' | sed "s/VERSION/$version/g")
[ -n "$command" ] || fail "doc/packaging.md's section on makepkg has no command that runs it"
musl=/usr/lib/x86_64-linux-musl
if [ "$(arch_of "$(command -v readelf)")" != x86_64 ] || [ ! -f "$musl/libc.a" ] ||
	[ ! -f /usr/share/doc/musl-dev/copyright ]; then
	skip "Arch's makepkg.conf is of x86-64, with musl-dev of x86-64: not built as on Arch"
else
	release=$work/release
	mkdir -p "$release/greet-$version-pkgbuild" "$work/usr/lib/musl/lib" "$work/usr/lib/musl/include" \
		"$work/usr/bin" "$work/usr/share/licenses/musl" "$work/overlay" "$work/pacman/local"
	cp "$archive" "$release/"
	cp "$pkgbuild" "$srcinfo" "$release/greet-$version-pkgbuild/"
	cp -a "$musl/." "$work/usr/lib/musl/lib/"
	cp -a /usr/include/x86_64-linux-musl/. "$work/usr/lib/musl/include/"
	cp /usr/share/doc/musl-dev/copyright "$work/usr/share/licenses/musl/COPYRIGHT"
	sed -e "s|/usr/include/x86_64-linux-musl|/usr/lib/musl/include|g" -e "s|$musl|/usr/lib/musl/lib|g" \
		"$musl/musl-gcc.specs" >"$work/usr/lib/musl/lib/musl-gcc.specs"
	# shellcheck disable=SC2016 # Arch's wrapper's own words
	printf '#!/bin/sh\nexec "${REALGCC:-gcc}" "$@" -specs "/usr/lib/musl/lib/musl-gcc.specs"\n' \
		>"$work/usr/bin/musl-gcc"
	chmod 0755 "$work/usr/bin/musl-gcc"
	echo 9 >"$work/pacman/local/ALPM_DB_VERSION"
	for tool in cmake gtest musl; do
		mkdir "$work/pacman/local/$tool-1-1"
		printf '%%NAME%%\n%s\n\n%%VERSION%%\n1-1\n\n' "$tool" >"$work/pacman/local/$tool-1-1/desc"
	done
	cp "$here/arch-makepkg.conf" "$work/makepkg.conf"
	chmod -R a+rX "$work/usr" "$work/pacman" "$work/makepkg.conf"
	chown -R nobody: "$release"
	# (the mounts first, as root, then the command as nobody, with no network)
	# shellcheck disable=SC2016 # for the shell in the namespace
	layout='mount -t overlay greet -o "lowerdir=/usr,upperdir=$1/usr,workdir=$1/overlay" /usr &&
		for d in /usr/lib/x86_64-linux-musl /usr/include/x86_64-linux-musl /usr/share/doc/musl-dev /usr/share/doc/libc6; do
			mount -t tmpfs -o mode=0755 greet "$d" || exit; done &&
		mount --bind "$1/makepkg.conf" /etc/makepkg.conf && mount --bind "$1/pacman" /var/lib/pacman &&
		cd "$1/release" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
			env -i PATH="$PATH" HOME="$1/release" LC_ALL=C sh -c "$2"'
	status=0
	timeout -s KILL 1200 unshare --mount --propagation private --net --pid --fork --kill-child --mount-proc \
		sh -c "$layout" sh "$work" "$command" >"$work/arch.log" 2>&1 || status=$?
	[ "$status" -eq 0 ] || fail "doc/packaging.md's $command failed as on Arch ($status): $(tail -n 40 "$work/arch.log")"
	grep -q "Starting check()" "$work/arch.log" || fail "makepkg ran no check() as on Arch: $(tail -n 20 "$work/arch.log")"
	grep -qE "100% tests passed, 0 tests failed out of [1-9]" "$work/arch.log" ||
		fail "check() ran no case as on Arch: $(grep -A3 'Starting check' "$work/arch.log")"
	arch_made=$release/greet-$version-pkgbuild/greet-$version-1-x86_64.pkg.tar.zst
	[ -f "$arch_made" ] || fail "makepkg made no ${arch_made##*/} as on Arch: $(ls "$release/greet-$version-pkgbuild")"
	src=$release/greet-$version-pkgbuild/src/build
	grep -q -- "-flto=auto" "$src/CMakeFiles/greet.dir/link.txt" ||
		fail "Arch's LTOFLAGS are not in greet's link: $(cat "$src/CMakeFiles/greet.dir/link.txt")"
	grep -q "/usr/lib/musl/lib/libc.a" "$src/CMakeFiles/greet.dir/link.txt" ||
		fail "greet was not linked against musl where Arch has it: $(cat "$src/CMakeFiles/greet.dir/link.txt")"
	echo "doc/packaging.md's $command, with Arch's makepkg.conf (LTO) and musl where Arch has it, built greet, and its check() passed"
fi

# Into a scratch root, and out again: each package beside the PKGBUILD, and makepkg's.
set -- "$@" "$made="
[ -z "$arch_made" ] || set -- "$@" "$arch_made="
for arg; do
	package=${arg%%=*} runner=${arg#*=}
	name=${package##*/}
	[ "$package" != "$made" ] || name="makepkg's $name"
	[ "$package" != "$arch_made" ] || name="makepkg's $name of Arch's settings"
	info=$(bsdtar -xOf "$package" .PKGINFO)
	arch=$(echo "$info" | sed -n 's/^arch = //p')
	depends=$(echo "$info" | sed -n 's/^depend = //p' | tr '\n' ' ' | sed 's/ $//')
	[ -z "$depends" ] || fail "$name depends on $depends, and greet needs nothing"
	[ "${package##*/}" = "greet-$version-1-$arch.pkg.tar.zst" ] || fail "$name is of architecture $arch, or not of version $version"
	case " $archs " in *" $arch "*) ;; *) fail "$name is of $arch, which the PKGBUILD's arch does not name: $archs" ;; esac
	root=$work/root-$arch
	mkdir -p "$root/var/lib/pacman"
	printf '[options]\nArchitecture = %s\nSigLevel = Never\n' "$arch" >"$work/pacman.conf"
	p() { pacman --root "$root" --dbpath "$root/var/lib/pacman" --config "$work/pacman.conf" \
		--logfile "$work/pacman.log" --cachedir "$work/cache" --noconfirm "$@"; }
	p -U "$package" >"$work/log" 2>&1 || fail "pacman -U $name failed: $(cat "$work/log")"
	files=$(cd "$root" && find . -path ./var/lib/pacman -prune -o ! -type d -print | LC_ALL=C sort | tr '\n' ' ')
	want="./usr/bin/greet ./usr/share/licenses/greet/LICENSE ./usr/share/licenses/greet/LICENSE.musl ./usr/share/man/man1/greet.1.gz "
	[ "$files" = "$want" ] || fail "$name installed $files, not $want"
	cmp -s "$root/usr/share/licenses/greet/LICENSE" "$here/../LICENSE" || fail "$name's LICENSE is not greet's"
	[ "$(arch_of "$root/usr/bin/greet")" = "$arch" ] ||
		fail "$name holds a program for $(arch_of "$root/usr/bin/greet"), not $arch"
	# shellcheck disable=SC2086 # the runner's words, none for this kernel's own
	case $runner in
	none) ;;
	*) [ "$(first_line $runner "$root/usr/bin/greet")" = "Hello......" ] || fail "$name's greet does not greet" ;;
	esac
	p -Qi greet >"$work/qi" 2>&1 || fail "pacman -Qi greet failed after $name: $(cat "$work/qi")"
	for field in "Version *: $version-1" "Licenses *: MIT" "Architecture *: $arch" "Depends On *: None"; do
		grep -qx "$field" "$work/qi" || fail "pacman -Qi of $name does not say $field: $(cat "$work/qi")"
	done
	p -R greet >"$work/log" 2>&1 || fail "pacman -R greet failed after $name: $(cat "$work/log")"
	left=$(cd "$root" && find . -mindepth 1 ! -path ./var ! -path ./var/lib ! -path "./var/lib/pacman*" | tr '\n' ' ')
	[ -z "$left" ] || fail "pacman -R of $name left $left"
	[ -z "$(p -Q 2>/dev/null)" ] || fail "pacman still lists $(p -Q) after removing $name"
	echo "$name: installed the program, the man page and the licenses; pacman -Qi says $version-1, MIT, $arch; pacman -R left nothing"
	rm -rf "$root"
done
[ -z "$skipped" ] || { echo "skipped${skipped}"; exit 77; }
