#!/bin/sh
# SPDX-License-Identifier: MIT
# Lays out the source archive's files in TREE: the files the project tracks, as they
# stand (git's list in a clone, by the git in GREET_GIT or on PATH; in an unpacked archive,
# the list it carries), with modes whatever the umask, and the list and the date they
# are dated by (epoch.sh), so that the archive's build gives the clone's bytes.
# usage: source.sh SOURCE-DIR TREE
set -eu
src=$1 tree=$2
list=cmake/source-files
rm -rf "$tree"
mkdir -p "$tree/cmake"
if [ -e "$src/.git" ]; then
	"${GREET_GIT:-git}" -C "$src" ls-files -z --cached
elif [ -f "$src/$list" ]; then
	tr '\n' '\0' <"$src/$list"
else
	echo "source.sh: $src is neither a clone nor an unpacked source archive: which of its files are the sources is not known" >&2
	exit 1
fi | (cd "$src" && xargs -0 -r sh -c 'for f; do [ ! -f "$f" ] || printf "%s\0" "$f"; done' sh) |
	"${GREET_TAR:-tar}" -C "$src" --null --no-recursion -T - -cf - | "${GREET_TAR:-tar}" -C "$tree" -xf -
sh "$src/cmake/epoch.sh" "$src" >"$tree/cmake/source-date"
{ find "$tree" -type f -printf '%P\n'; echo "$list"; } | LC_ALL=C sort -u >"$tree.list"
mv "$tree.list" "$tree/$list"
find "$tree" -type d -exec chmod 0755 {} +
find "$tree" -type f -perm -u+x -exec chmod 0755 {} +
find "$tree" -type f ! -perm -u+x -exec chmod 0644 {} +
