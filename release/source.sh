#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Lays out the source archive's files in TREE: the files the project tracks, as they
# stand (git's list in a clone, by the git in GREET_GIT or on PATH; in an unpacked archive,
# the list it carries), with modes whatever the umask, and the list and the date they
# are dated by (epoch.sh), so that the archive's build gives the clone's bytes.
# usage: source.sh SOURCE-DIR TREE
set -eu
src=$1 tree=$2
list=cmake/source-files
refuse() {
	echo "source.sh: $*" >&2
	exit 1
}
rm -rf "$tree" "$tree.files" "$tree.paths" "$tree.tar"
mkdir -p "$tree/cmake"
# Each step on a file of its own, so that one that fails stops here with its reason
# rather than packing an archive of nothing.
if [ -e "$src/.git" ]; then
	"${GREET_GIT:-git}" -C "$src" ls-files -z --cached >"$tree.files" ||
		refuse "$src is a git clone whose tracked files ${GREET_GIT:-git} cannot list: install git"
elif [ -f "$src/$list" ]; then
	tr '\n' '\0' <"$src/$list" >"$tree.files"
else
	refuse "$src is neither a git clone nor an unpacked source archive (as package_source makes" \
		"it, with $list), so which of its files are the sources is not known: pack the sources" \
		"from a clone"
fi
[ -s "$tree.files" ] || refuse "no file of $src is tracked"
# shellcheck disable=SC2016 # for the shell xargs runs
(cd "$src" && xargs -0 -r sh -c 'for f; do [ ! -f "$f" ] || printf "%s\0" "$f"; done' sh <"$tree.files") >"$tree.paths"
"${GREET_TAR:-tar}" -C "$src" --null --no-recursion -T "$tree.paths" -cf "$tree.tar"
"${GREET_TAR:-tar}" -C "$tree" -xf "$tree.tar"
rm "$tree.files" "$tree.paths" "$tree.tar"
sh "$src/cmake/epoch.sh" "$src" >"$tree/cmake/source-date"
{ find "$tree" -type f -printf '%P\n'; echo "$list"; } | LC_ALL=C sort -u >"$tree.list"
mv "$tree.list" "$tree/$list"
find "$tree" -type d -exec chmod 0755 {} +
find "$tree" -type f -perm -u+x -exec chmod 0755 {} +
find "$tree" -type f ! -perm -u+x -exec chmod 0644 {} +
