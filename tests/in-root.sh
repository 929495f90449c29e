#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Runs a program of a Debian root (one tests/roots.sh made) as if the root were this
# machine, with the build folder at the same path inside it, so that paths given to the
# program mean the same there. It runs in a user namespace of its own, as its root: the
# bind mounts, and the emulator registered for a root of another architecture, are the
# namespace's alone and go away with it; the host is not changed for anyone else.
# The program keeps this script's process, so a signal sent to one reaches the other.
# With --all-users (as root, to install packages, which own files as users of their
# own), every user is mapped to itself; the program then runs in a child process.
# usage: in-root.sh [--all-users] ROOT BUILD|- PROGRAM [ARG...]
all=false
[ "${1-}" = --all-users ] && all=true && shift
if $all && [ "$(id -u)" -ne 0 ]; then
	echo "in-root.sh: --all-users maps every user, which only root may" >&2
	exit 2
fi
[ $# -ge 3 ] || { echo "usage: in-root.sh [--all-users] ROOT BUILD|- PROGRAM [ARG...]" >&2; exit 2; }
# shellcheck disable=SC2016 # for the shell in the namespaces
inside='
set -e
root=${1%/} build=$2
shift 2
# fill INTO FROM SKIP...: each entry of FROM in INTO, bound there (a link copied), but
# those named SKIP; what INTO holds already, from an earlier run, is kept
fill() {
	into=$1 from=$2
	shift 2
	for entry in "$from"/* "$from"/.*; do
		name=${entry##*/}
		case " . .. $* " in *" $name "*) continue ;; esac
		if [ -L "$entry" ]; then
			[ -L "$into/$name" ] || ln -s "$(readlink "$entry")" "$into/$name" 2>/dev/null ||
				[ -L "$into/$name" ]
		elif [ -d "$entry" ]; then
			mkdir -p "$into/$name" && mount --rbind "$entry" "$into/$name"
		elif [ -e "$entry" ]; then
			: >>"$into/$name" && mount --bind "$entry" "$into/$name"
		fi
	done
}
if [ "$build" = - ]; then
	mount --rbind /dev "$root/dev"
	mount --rbind /proc "$root/proc"
else
	# The program sees the root through a view of it in the build folder, so that
	# nothing is made in the root, which is root'\''s and every build folder'\''s: a
	# folder holding the root'\''s entries, bound, and on the way to the build folder, each
	# folder of the root a folder holding that one'\''s entries, down to where the root
	# has none. Its folders stay, for every run: the programs of one Wine see one /
	# (its server, started by another run, hands them folders as it opened them).
	# Wine'\''s servers and their clients meet in /tmp: one for each build folder, so
	# that no two users share it.
	view=$build/tests/roots-view/${root##*/}
	mkdir -p "$build/tests/roots-tmp" "$view/dev" "$view/proc" "$view/tmp"
	rest=${build#/}
	fill "$view" "$root" dev proc tmp "${rest%%/*}"
	mount --rbind /dev "$view/dev"
	mount --rbind /proc "$view/proc"
	mount --bind "$build/tests/roots-tmp" "$view/tmp"
	at=$view of=$root
	while next=${rest%%/*} && [ "$next" != "$rest" ] && [ "$at/$next" != "$view/tmp" ] &&
		[ -d "$of/$next" ] && [ ! -L "$of/$next" ]; do
		at=$at/$next of=$of/$next rest=${rest#*/}
		mkdir -p "$at"
		fill "$at" "$of" "${rest%%/*}"
	done
	mkdir -p "$at/$rest"
	mount --bind "$build" "$at/$rest"
	root=$view
	# Wine wants a runtime folder that only its user may enter, or complains on stderr
	mkdir -p -m 0700 "$build/tests/roots-tmp/runtime"
	export XDG_RUNTIME_DIR=/tmp/runtime
fi
# A root of another architecture names the emulator that runs its programs, and how
# the kernel knows them, in the form binfmt_misc registers.
if [ -f "$root/.binfmt" ]; then
	mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
	cat "$root/.binfmt" >/proc/sys/fs/binfmt_misc/register
fi
exec /usr/sbin/chroot "$root" "$@"'
if ! $all; then
	exec unshare --user --map-root-user --mount sh -c "$inside" sh "$@"
fi
# unshare maps a range of users only through newuidmap: the map is written from here,
# while the namespace waits for it.
wait_dir=$(mktemp -d)
mkfifo "$wait_dir/mapped"
# shellcheck disable=SC2016 # for the shell in the namespace
unshare --user --mount sh -c 'read -r _ <"$0" && s=$1 && shift && exec sh -c "$s" sh "$@"' \
	"$wait_dir/mapped" "$inside" "$@" &
ns=$!
tries=0
while [ "$(readlink /proc/$ns/ns/user)" = "$(readlink /proc/$$/ns/user)" ] && [ $tries -lt 500 ]; do
	sleep 0.01
	tries=$((tries + 1))
done
echo "0 0 65536" >/proc/$ns/uid_map && echo "0 0 65536" >/proc/$ns/gid_map &&
	echo mapped >"$wait_dir/mapped"
rm -rf "$wait_dir"
wait $ns
