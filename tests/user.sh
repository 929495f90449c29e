#!/bin/sh
# SPDX-License-Identifier: MIT
# Ensures a contributor who is not root, has no sudo and has Debian's PATH for users,
# with a clone in a home folder, can run what the tests need: tests/setup.sh runs
# nothing as root where nothing is missing, and where something is (here, the roots, in
# an empty GREET_ROOTS), it names it and what to run as root, and fails; and
# tests/in-root.sh runs a program of each root that is made with a build folder in the
# home folder, and one in /tmp, at the same path inside the root, with one / for every
# run (and as root, makes nothing in the root); and the clone it hands the user leaves the
# source's files with their owner. It makes such a user with useradd and
# removes it after, so it runs as root alone.
# usage: user.sh SOURCE-DIR
set -eu
src=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/snapshot.sh"
. "$here/check.sh"
needs_root "only root makes a user to run it as"
PATH=$PATH:/usr/sbin:/sbin
needs useradd userdel runuser unshare git
user=greet-user-$$
useradd --create-home --user-group "$user" || fail "useradd cannot make a user"
home=$(getent passwd "$user" | cut -d: -f6)
tmp=""
trap 'rm -rf "$work" $tmp; userdel --remove "$user" 2>/dev/null' EXIT
# The user's commands, on Debian's PATH for users and with the cmake that runs this, in
# a mount namespace of their own where sudo, if installed, is /dev/null, so not a program.
user_path=$(dirname "$(command -v cmake)"):/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
as_user() {
	unshare --mount --propagation private sh -c '
		IFS=:
		for d in $1; do
			[ ! -e "$d/sudo" ] || mount --bind /dev/null "$d/sudo"
		done
		shift
		exec runuser -u "$@"' sh "$user_path" "$user" -- env -i HOME="$home" USER="$user" \
		LOGNAME="$user" PATH="$user_path" "$@"
}
clone=$home/greet
snapshot "$src" "$clone" >/dev/null || exit
chown -R "$user:$user" "$clone"
# the user's clone is the user's alone: the source's files are still their owner's
[ -z "$(find "$src" -user "$user" | sed -n 1p)" ] ||
	fail "handing the clone to $user gave $user the source's files too: $(find "$src" -user "$user" | sed -n 1p)"

# setup.sh on this machine as it is: it needs nothing, or names what only root adds
status=0
said=$(as_user sh "$clone/tests/setup.sh" 2>&1) || status=$?
case $status:$said in
0:*) ;;
1:*"there is no sudo"*"run as root"*) ;;
*) fail "tests/setup.sh as a user without sudo ended with $status: $said" ;;
esac
# and with no roots made, it names each
status=0
said=$(as_user env GREET_ROOTS="$home/roots" sh "$clone/tests/setup.sh" 2>&1) || status=$?
[ "$status" = 1 ] || fail "tests/setup.sh as a user without sudo and no roots ended with $status, not 1: $said"
roots=$(cd "$clone" && GREET_ROOTS=$home/roots cmake -P cmake/list-targets.cmake roots | cut -d' ' -f1)
for root in $roots "sh tests/roots.sh"; do
	case $said in *"$root"*) ;; *) fail "tests/setup.sh with no roots does not name $root: $said" ;; esac
done

# in-root.sh with a build folder in the home folder, and in /tmp
tmp=$(as_user mktemp -d)
roots=$(cd "$clone" && cmake -P cmake/list-targets.cmake roots | cut -d' ' -f1)
for root in $roots; do
	if [ ! -f "$root/.packages" ]; then
		skip "$root is not made (tests/setup.sh makes it): no program of it is run"
		continue
	fi
	emulator=$(cut -d: -f7 "$root/.binfmt" 2>/dev/null) || emulator=""
	if [ -n "$emulator" ] && [ ! -x "$emulator" ]; then
		skip "$emulator (qemu-user-static) is not installed: no program of $root is run"
		continue
	fi
	for build in "$home/build" "$tmp/build"; do
		as_user mkdir -p "$build"
		echo "$build" | as_user tee "$build/here" >/dev/null
		got=$(as_user sh "$clone/tests/in-root.sh" "$root" "$build" /bin/cat "$build/here" 2>&1) ||
			fail "in-root.sh as a user, with $build, cannot run $root's cat: $got"
		[ "$got" = "$build" ] || fail "in-root.sh as a user: $root's cat read $got from $build/here"
		# one / for every run, as a Wine server started by one run hands folders to the
		# programs of another: a run that is still up sees the same / as a new one
		rm -f "$work/hold" "$work/out"
		mkfifo "$work/hold" "$work/out"
		as_user sh "$clone/tests/in-root.sh" "$root" "$build" /bin/sh -c \
			'stat -c %d:%i / && read -r _' <"$work/hold" >"$work/out" 2>&1 &
		up=$!
		exec 9>"$work/hold"
		first=$(timeout 300 head -n 1 "$work/out") || true
		second=$(as_user sh "$clone/tests/in-root.sh" "$root" "$build" /bin/sh -c 'stat -c %d:%i /' 2>&1) || true
		exec 9>&-
		wait "$up" || true
		[ -n "$first" ] && [ "$first" = "$second" ] ||
			fail "in-root.sh as a user, with $build: / is one folder in a run that is up ($first), another in a new one ($second)"
	done
	# and as root, who may write in the root, nothing is made there
	build=$home/root-build
	mkdir -p "$build"
	echo "$build" >"$build/here"
	got=$(sh "$clone/tests/in-root.sh" "$root" "$build" /bin/cat "$build/here" 2>&1) ||
		fail "in-root.sh as root, with $build, cannot run $root's cat: $got"
	[ "$got" = "$build" ] || fail "in-root.sh as root: $root's cat read $got from $build/here"
	[ ! -e "$root$home" ] || fail "in-root.sh made $home in $root"
done
[ -z "$skipped" ] || { echo "skipped: ${skipped#; }"; exit 77; }
