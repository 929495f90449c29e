#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# SHA256SUMS of the release's files, in the folder of the first, where any other file
# of the release is removed: it is left from other settings.
# usage: sums.sh FILE... (the build runs it)
set -eu
umask 022
dir=$(dirname "$1")
cd "$dir"
# a manager's manifests (and the PKGBUILD with its .SRCINFO) are a folder of their own: what is in it is listed as
# FOLDER/FILE, and a folder left with nothing listed goes too
for p in greet[-_]* greet[-_]*/* greet[-_]*/.[!.]*; do
	[ -f "$p" ] || continue
	case " $* " in *"/$p "*) ;; *) rm "$p" ;; esac
done
for p in greet[-_]*/; do
	[ ! -d "$p" ] || [ -n "$(ls -A "$p")" ] || rmdir "$p"
done
for p; do echo "${p#"$dir"/}"; done | LC_ALL=C sort | xargs sha256sum >SHA256SUMS
