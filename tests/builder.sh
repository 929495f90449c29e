#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures a release has the same bytes whoever makes it: the tree as it stands, released
# by root and by a user who is not root (made with useradd, with a home folder, removed
# after), gives the same SHA256SUMS; and every archive of it is owned by 0:0 alone, with
# fixed modes, and every .zip carries no Unix extra field of a uid and a gid. Each build
# is the packages target of a clone of its own, of this machine and a Windows target
# (a .tar.gz, the source archive, a .zip and what is made of them), dated alike
# (SOURCE_DATE_EPOCH, the commit's), each in a process namespace that ends with it, so
# that nothing of either outlives the case. It runs as root alone.
# usage: builder.sh SOURCE-DIR
set -eu
src=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/snapshot.sh"
. "$here/check.sh"
needs_root "only root makes a user to build as"
PATH=$PATH:/usr/sbin:/sbin
needs useradd userdel setpriv unshare git zipinfo
user=greet-builder-$$
# Another check that adds or removes a user at the same time holds /etc/passwd a
# moment, and the processes of a namespace that has ended are gone only once the kernel
# has reaped them: each is tried again, within a bound, until the user is there or gone.
made() {
	for _ in $(seq 30); do
		useradd --create-home --user-group "$user" 2>"$work/users" && return
		sleep 1
	done
	cat "$work/users"
	return 1
}
gone() {
	for _ in $(seq 30); do
		userdel --remove "$user" 2>"$work/users"
		getent passwd "$user" >/dev/null || return 0
		sleep 1
	done
	cat "$work/users"
	return 1
}
made || fail "useradd cannot make a user"
home=$(getent passwd "$user" | cut -d: -f6)
uid=$(id -u "$user")
# What the user's build leaves in the shared scratch folders goes with the user. Under
# set -e a failing command would end the trap itself, and find fails at a file that
# another process removes as it walks /tmp: the user is removed whatever it says.
trap 'status=$?; set +e; find /tmp /var/tmp /dev/shm -xdev -user "$uid" -delete 2>/dev/null
	gone || { echo "the user $user is left: userdel cannot remove it"; status=1; }
	rm -rf "$work" "$home"; exit $status' EXIT
snapshot "$src" "$work/tree" >/dev/null || exit
epoch=$(git -C "$work/tree" log -1 --format=%ct)
targets="windows-x86_64"
# release AS FOLDER: the packages of a clone in FOLDER, built by AS (root or the user),
# in a process namespace whose end ends every process of it
release() {
	as=$1 dir=$2
	git -c advice.detachedHead=false clone -q "$work/tree" "$dir"
	if [ "$as" = root ]; then
		run="" env=""
	else
		chown -R "$user:$user" "$dir"
		run="setpriv --reuid=$user --regid=$user --init-groups --reset-env"
		env="HOME=$home USER=$user LOGNAME=$user"
	fi
	# shellcheck disable=SC2086,SC2016 # the words of a command, none empty; for the inner sh
	unshare --pid --fork --kill-child --mount-proc $run env $env \
		PATH="$(dirname "$(command -v cmake)"):/usr/local/bin:/usr/bin:/bin" \
		SOURCE_DATE_EPOCH="$epoch" CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}" \
		sh -c 'cmake -S "$1" -B "$1/out" -DBUILD_TESTING=OFF -DGREET_BUILD_TARGETS="$2" &&
			cmake --build "$1/out" && cmake --build "$1/out" --target packages' sh "$dir" "$targets" \
		>"$dir.log" 2>&1 || { tail -n 40 "$dir.log"; fail "the release built by $as failed"; }
}
release root "$work/root"
# the user's clone in its home folder, which only the user may write to
release "$user" "$home/greet"
a=$work/root/out/packages b=$home/greet/out/packages
[ -s "$a/SHA256SUMS" ] || fail "the release built by root has no SHA256SUMS"
differ=$(diff "$a/SHA256SUMS" "$b/SHA256SUMS" | sed -n 's/^> //p') || true
[ -z "$differ" ] || fail "the same commit, released by root and by $user, differs in:
$differ"
# each archive, whoever made it, names no builder
checked=""
for f in "$b"/greet-*.tar.gz; do
	owners=$(tar -tvzf "$f" --numeric-owner | awk '$2 != "0/0" { print }')
	[ -z "$owners" ] || fail "${f##*/} holds entries not owned by 0:0: $owners"
	modes=$(tar -tvzf "$f" | awk '$1 !~ /^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--)$/ { print }')
	[ -z "$modes" ] || fail "${f##*/} holds entries of other modes than 0755 and 0644: $modes"
	checked="$checked ${f##*/}"
done
for f in "$b"/greet-*.zip; do
	ids=$(zipinfo -v "$f" | grep -i "Unix UID/GID\|Unix extra field") || true
	[ -z "$ids" ] || fail "${f##*/} carries the builder's uid and gid: $ids"
	checked="$checked ${f##*/}"
done
case $checked in *.zip*) ;; *) fail "no .zip was made to check" ;; esac
case $checked in *-Source.tar.gz*) ;; *) fail "no source archive was made to check" ;; esac
echo "root and $user released the same $(wc -l <"$a/SHA256SUMS") files; checked:$checked"
