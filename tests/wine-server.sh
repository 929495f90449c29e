# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# wine_server_gone PREFIX: Wine's server keeps its socket in a folder named by the
# prefix's device and inode (wine-XXXXXX/server-DEV-INODE), in /tmp and, for Debian's
# Wine, in TMPDIR too, and leaves it there when it ends. Once PREFIX's server has ended,
# its folders go; it fails, naming them, where one is left.
wine_server_gone() {
	wine_id=$(stat -c '%D %i' "$1" 2>/dev/null) || return 0
	# shellcheck disable=SC2086 # the two words stat gives
	wine_id=$(printf '%s-%x' $wine_id)
	wine_left=""
	wine_server_gone_in /tmp
	[ "${TMPDIR:-/tmp}" = /tmp ] || wine_server_gone_in "$TMPDIR"
	[ -z "$wine_left" ] || { echo "Wine's server left:$wine_left"; return 1; }
}
wine_server_gone_in() {
	for wine_d in "$1"/wine-*; do
		[ -d "$wine_d/server-$wine_id" ] || continue
		rm -rf "$wine_d/server-$wine_id"
		rmdir "$wine_d" 2>/dev/null || true
		[ ! -d "$wine_d/server-$wine_id" ] || wine_left="$wine_left $wine_d/server-$wine_id"
	done
}
