# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# makepkg as the release runs it, sourced by a step after stage.sh.
# makepkg DIR ARG...: makepkg run in DIR of the work folder, with the makepkg.conf of the
# work folder, as a user who is not root, since makepkg refuses root: as nobody when
# this runs as root. The work folder is /run/greet in a mount namespace of its own (not
# /tmp, which may hold folders of PATH, as /run does not), so that
# the folders a package's .BUILDINFO records, makepkg's and its build's, are the same in
# every build; what makepkg prints is in the work folder's makepkg.out.
# shellcheck disable=SC2154 # work and contact are stage.sh's, sourced before this
makepkg_in() {
	dir=$1
	shift
	cat >"$work/makepkg.conf" <<END
CARCH='${ARCH:-any}'
BUILDENV=(!distcc !color !ccache !check !sign)
OPTIONS=(!strip docs !libtool !staticlibs emptydirs zipman purge !debug !lto)
INTEGRITY_CHECK=(sha256)
PKGEXT='.pkg.tar.zst'
SRCEXT='.src.tar.gz'
COMPRESSZST=(zstd -c -z -q -)
PACKAGER='$contact'
BUILDDIR=/run/greet/build
PKGDEST=/run/greet/out
SRCDEST=/run/greet/$dir
END
	mkdir -p "$work/out" "$work/build"
	# nobody runs it on Debian's PATH for users, with makepkg's folder: the builder's
	# PATH may hold folders that only the builder can read
	path=$PATH
	[ "$(id -u)" -ne 0 ] || path=$(dirname "$GREET_MAKEPKG"):/usr/local/bin:/usr/bin:/bin
	set -- env -i PATH="$path" HOME=/run/greet LC_ALL=C TZ=UTC0 SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" \
		"$GREET_MAKEPKG" --config /run/greet/makepkg.conf "$@"
	# In the namespace, first, by root or with the namespace's capabilities (which
	# makepkg keeps there, and in no other namespace): a /run of its own, and the work
	# folder bound there from inside it, which holds where a /run above it is hidden.
	# shellcheck disable=SC2016 # for the shell in the namespace
	bind='cd "$1" && mount -t tmpfs -o mode=0755 greet /run && mkdir /run/greet &&
		mount --bind . /run/greet && cd "/run/greet/$2" && shift 2 && exec "$@"'
	# (Nothing preloaded comes along, as makepkg's own environment is made anew: a
	# libfaketime of the builder's, say, which would leave shared memory behind in each
	# process that changes user and then runs another program.)
	if [ "$(id -u)" -eq 0 ]; then
		chown -R nobody: "$work"
		set -- env -u LD_PRELOAD unshare --mount --propagation private sh -c "$bind" sh "$work" "$dir" \
			setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
	else
		set -- env -u LD_PRELOAD unshare --map-current-user --keep-caps --mount --propagation private \
			sh -c "$bind" sh "$work" "$dir" "$@"
	fi
	status=0
	"$@" >"$work/makepkg.out" 2>"$work/makepkg.log" </dev/null || status=$?
	[ "$(id -u)" -ne 0 ] || chown -R 0:0 "$work"
	[ "$status" -eq 0 ] || { cat "$work/makepkg.out" "$work/makepkg.log" >&2; return "$status"; }
}
