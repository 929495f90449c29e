# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# hide PACKAGE...: makes Debian packages absent in this process's own mount namespace
# (unshare -m), as on a machine that never had them: dpkg's record of each is gone, and
# so is every file that no other installed package holds, under a whiteout of an overlay
# on /usr and on /etc. A package named without an architecture is this machine's (or
# of all). Needs root, or a user namespace that maps it.
hide() {
	hide_dir=$(mktemp -d)
	mount -t tmpfs tmpfs "$hide_dir" || return 1
	hide_native=$(dpkg --print-architecture)
	# and every installed package that needs one of them, as a machine without them would
	# not have it either (one that could do with another is kept)
	# shellcheck disable=SC2046 # package names, a word each
	set -- "$@" $(apt-cache rdepends --installed --recurse --no-suggests --no-recommends --no-enhances \
		--no-conflicts --no-breaks --no-replaces "$@" 2>/dev/null | sed -n 's/^  \([^ |]*\)$/\1/p' | sort -u)
	: >"$hide_dir/ids"
	for hide_p; do
		case $hide_p in
		*:*) dpkg-query -W -f='${binary:Package} ${Architecture}\n' "$hide_p" 2>/dev/null ;;
		*) dpkg-query -W -f='${binary:Package} ${Architecture}\n' "$hide_p" 2>/dev/null |
			grep -E " ($hide_native|all)\$" ;;
		esac >>"$hide_dir/ids"
	done
	# each package's list of files, as dpkg keeps it (NAME.list or NAME:ARCH.list)
	: >"$hide_dir/lists"
	while read -r hide_id hide_arch; do
		for hide_l in "/var/lib/dpkg/info/$hide_id.list" "/var/lib/dpkg/info/${hide_id%:*}:$hide_arch.list"; do
			[ ! -f "$hide_l" ] || { echo "$hide_l" >>"$hide_dir/lists"; break; }
		done
	done <"$hide_dir/ids"
	sort -u "$hide_dir/lists" -o "$hide_dir/lists"
	xargs cat <"$hide_dir/lists" | sort -u >"$hide_dir/theirs"
	find /var/lib/dpkg/info -name '*.list' | sort | comm -23 - "$hide_dir/lists" | xargs cat |
		sort -u >"$hide_dir/others"
	# what only they hold, under /usr and /etc; each path whose folder is not also theirs
	# alone gets a whiteout, which hides all below it
	comm -23 "$hide_dir/theirs" "$hide_dir/others" | grep -E '^/(usr|etc)/' |
		awk '{ only[$0] = 1; path[NR] = $0 }
		END { for (i = 1; i <= NR; i++) { d = path[i]; sub(/\/[^\/]*$/, "", d); if (!(d in only)) print path[i] } }' \
		>"$hide_dir/only"
	while read -r hide_f; do
		[ -e "$hide_f" ] || [ -L "$hide_f" ] || continue
		mkdir -p "$hide_dir/upper${hide_f%/*}"
		mknod "$hide_dir/upper$hide_f" c 0 0
	done <"$hide_dir/only"
	for hide_top in usr etc; do
		mkdir -p "$hide_dir/upper/$hide_top" "$hide_dir/work-$hide_top"
		mount -t overlay overlay -o "lowerdir=/$hide_top,upperdir=$hide_dir/upper/$hide_top,workdir=$hide_dir/work-$hide_top" \
			"/$hide_top" || return 1
	done
	# dpkg's record, without their entries
	awk -v ids="$(cat "$hide_dir/ids")" 'BEGIN { RS = ""; ORS = "\n\n"; n = split(ids, w, "\n")
		for (i = 1; i <= n; i++) { split(w[i], f, " "); sub(/:.*/, "", f[1]); gone[f[1] " " f[2]] = 1 } }
		{ p = a = ""
		  if (match($0, /(^|\n)Package: [^\n]*/)) { p = substr($0, RSTART, RLENGTH); sub(/.*Package: /, "", p) }
		  if (match($0, /\nArchitecture: [^\n]*/)) { a = substr($0, RSTART, RLENGTH); sub(/.*Architecture: /, "", a) }
		  if (!((p " " a) in gone)) print }' /var/lib/dpkg/status >"$hide_dir/status"
	mount --bind "$hide_dir/status" /var/lib/dpkg/status
	hide_forget "$hide_dir"
}
# hide_forget DIR: the mounts made of DIR's tmpfs hold it; DIR itself, a folder of the
# machine's /tmp, goes, lest every call leave one behind once the namespace ends
hide_forget() {
	umount -l "$1" && rmdir "$1"
}
# conceal PATH...: makes files or folders under /usr absent in this process's own mount
# namespace, whatever package holds them (dpkg still says it is installed): a whiteout
# of each, in an overlay on /usr.
conceal() {
	conceal_dir=$(mktemp -d)
	mount -t tmpfs tmpfs "$conceal_dir" || return 1
	for conceal_p; do
		case $conceal_p in /usr/*) ;; *) echo "conceal: $conceal_p is not under /usr"; return 1 ;; esac
		mkdir -p "$conceal_dir/upper${conceal_p%/*}"
		mknod "$conceal_dir/upper$conceal_p" c 0 0 || return 1
	done
	mkdir -p "$conceal_dir/upper/usr" "$conceal_dir/work"
	mount -t overlay overlay -o "lowerdir=/usr,upperdir=$conceal_dir/upper/usr,workdir=$conceal_dir/work" /usr &&
		hide_forget "$conceal_dir"
}
