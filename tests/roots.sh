#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the Debian roots that some runners of the table live in (another release's Wine,
# another architecture's), small, from the package archive this machine uses, each once:
# a root already made with the same packages is kept. Where one cannot be made, the
# reason is left beside it (ROOT.failed), and the cases that need it are skipped with
# that reason. Then fetches the C libraries that rows take from another release, from
# the same archive, once: each in a folder of its own, with its dpkg record. Run as root;
# GREET_ROOTS, if set, says where the roots and C libraries go. With --missing (as any
# user), it makes nothing and names each root and C library it would make.
# usage: roots.sh [--missing]
set -u
missing=false
[ "${1-}" != --missing ] || missing=true
here=$(cd "$(dirname "$0")/.." && pwd)
host_arch=$(dpkg --print-architecture)
. /etc/os-release
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' |
	awk -v r="$VERSION_CODENAME" '$2 == r { print $1; exit }')
mirror=${mirror:-http://deb.debian.org/debian}

# make_root RELEASE ARCH PACKAGE...: the root, in a new folder put in place once whole
make_root() {
	release=$1 arch=$2
	shift 2
	new=$root.new
	rm -rf "$new"
	if [ "$arch" = "$host_arch" ]; then
		debootstrap --variant=minbase --arch="$arch" "$release" "$new" "$mirror" >"$new.log" 2>&1 ||
			return 1
	else
		qemu=/usr/libexec/qemu-binfmt/$(binfmt "$arch")-binfmt-P
		[ -x "$qemu" ] || { echo "no emulator for $arch ($qemu): qemu-user-static is not installed"; return 1; }
		debootstrap --foreign --variant=minbase --arch="$arch" "$release" "$new" "$mirror" \
			>"$new.log" 2>&1 || return 1
		register "$arch" "$qemu" >"$new/.binfmt"
		# in a user namespace, which makes no device nodes: the root's /dev is this one's
		in_root "$new" env container=lxc /debootstrap/debootstrap --second-stage \
			>>"$new.log" 2>&1 || return 1
	fi
	for p in "$@"; do
		case $p in *:*) echo "${p#*:}" ;; esac
	done | sort -u | while read -r foreign; do
		in_root "$new" dpkg --add-architecture "$foreign"
	done
	# apt runs as root throughout: the root serves the tests alone, and is made anew.
	apt="apt-get -qq -o APT::Sandbox::User=root"
	in_root "$new" $apt update >>"$new.log" 2>&1 &&
		in_root "$new" env DEBIAN_FRONTEND=noninteractive $apt install -y \
			--no-install-recommends "$@" >>"$new.log" 2>&1 &&
		in_root "$new" $apt clean || return 1
	rm -rf "$new/var/lib/apt/lists"/* "$new/root/.wine" "$new.log"
	echo "$line" >"$new/.packages"
	rm -rf "$root"
	mv "$new" "$root"
}

# in_root ROOT PROGRAM...: a program of the root, through its emulator if it has one
in_root() {
	r=$1
	shift
	sh "$here/tests/in-root.sh" --all-users "$r" - "$@"
}

# binfmt ARCH: qemu's name of a Debian architecture
binfmt() {
	case $1 in
	arm64) echo aarch64 ;;
	armhf) echo arm ;;
	*) echo "$1" ;;
	esac
}

# register ARCH QEMU: the line that registers QEMU for ARCH's programs with binfmt_misc,
# from qemu-user-static's own description of them; F opens the emulator now, so that
# it runs inside the root too
register() {
	desc=/usr/share/binfmts/qemu-$(binfmt "$1")
	magic=$(sed -n 's/^magic //p' "$desc") mask=$(sed -n 's/^mask //p' "$desc")
	echo ":greet-$1:M::$magic:$mask:$2:FP"
}

cmake -P "$here/cmake/list-targets.cmake" roots | while read -r root line; do
	[ -n "$root" ] || continue
	set -- $line
	if [ -f "$root/.packages" ] && [ "$(cat "$root/.packages")" = "$line" ]; then
		$missing || echo "root $root: kept"
		continue
	fi
	if $missing; then
		echo "$root ($line)"
		continue
	fi
	mkdir -p "${root%/*}"
	echo "root $root: making it ($line)"
	rm -f "$root.failed"
	if ! why=$(make_root "$@" </dev/null); then
		why="the Debian $1 $2 root could not be made: ${why:-see $root.new.log}"
		echo "$why" | tee "$root.failed"
	fi
done

# fetch_libc RELEASE ARCH PACKAGE...: the packages of another release, downloaded by an
# apt of their own (its sources, lists, cache and an empty dpkg status in a throw-away
# folder: nothing of this machine's apt changes), and unpacked by dpkg into a new folder
# put in place once whole. dpkg unpacks them with their record, ROOT/var/lib/dpkg, where
# the packages and their checks read the version linked; nothing is configured, so none
# of their scripts runs.
fetch_libc() {
	release=$1 arch=$2
	shift 2
	new=$libc.new apt_dir=$libc.apt
	rm -rf "$new" "$apt_dir"
	mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" \
		"$apt_dir/preferences" "$new/var/lib/dpkg/info" "$new/var/lib/dpkg/updates"
	: >"$apt_dir/status"
	: >"$new/var/lib/dpkg/status"
	echo "deb [arch=$arch signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $release main" \
		>"$apt_dir/sources.list"
	apt="apt-get -qq -o Dir::Etc::SourceList=$apt_dir/sources.list -o Dir::Etc::SourceParts=$apt_dir/parts
		-o Dir::Etc::Preferences=$apt_dir/preferences/none -o Dir::Etc::PreferencesParts=$apt_dir/preferences
		-o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache -o Dir::State::status=$apt_dir/status
		-o APT::Architecture=$arch -o APT::Architectures::=$arch -o Acquire::Languages=none
		-o APT::Sandbox::User=root"
	(cd "$apt_dir" && $apt update && $apt download "$@") >"$new.log" 2>&1 || return 1
	dpkg="dpkg --root=$new --force-not-root"
	$dpkg --add-architecture "$arch" &&
		$dpkg --unpack "$apt_dir"/*.deb >>"$new.log" 2>&1 || return 1
	echo "$line" >"$new/.packages"
	rm -rf "$apt_dir" "$new.log" "$libc"
	mv "$new" "$libc"
}

cmake -P "$here/cmake/list-targets.cmake" libcs | while read -r libc line; do
	[ -n "$libc" ] || continue
	# kept, and nothing said, while it holds the same packages
	[ ! -f "$libc/.packages" ] || [ "$(cat "$libc/.packages")" != "$line" ] || continue
	if $missing; then
		echo "$libc ($line)"
		continue
	fi
	mkdir -p "${libc%/*}"
	set -- $line
	echo "C library $libc: fetching it ($line)"
	if ! why=$(fetch_libc "$@" </dev/null); then
		echo "the C library of Debian $1 $2 could not be fetched: ${why:-see $libc.new.log}" >&2
		exit 1
	fi
done
