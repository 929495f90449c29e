# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# Which musl a package of an architecture carries, sourced by the packages' checks: this
# machine's musl-dev, or one of another release, unpacked with its dpkg record in a
# folder of its own (tests/roots.sh fetches it), one of those the check is given with
# --musl ROOT (musl_roots, a line each). The checks compare a package with that record and
# that notice, whatever the build handed over. Sourced before a check reads its other
# arguments, it takes those options off the front of them.
musl_roots=""
while [ "${1:-}" = --musl ]; do
	musl_roots="$musl_roots
$2"
	shift 2
done

# musl_of ARCH: sets musl_admindir, the dpkg record that holds musl-dev:ARCH, and
# musl_notice, its notice: those of the root given that has it, else this machine's
# (musl_machine_notice).
# shellcheck disable=SC2034,SC2154 # the check that sources this sets musl_machine_notice
# and reads musl_admindir and musl_notice
musl_of() {
	musl_admindir=/var/lib/dpkg musl_notice=$musl_machine_notice
	while IFS= read -r musl_root; do
		[ -n "$musl_root" ] || continue
		if dpkg-query --admindir="$musl_root/var/lib/dpkg" -W "musl-dev:$1" >/dev/null 2>&1; then
			musl_admindir=$musl_root/var/lib/dpkg musl_notice=$musl_root/usr/share/doc/musl-dev/copyright
		fi
	done <<END
${musl_roots:-}
END
}
