# SPDX-License-Identifier: MIT
# What a distribution's package of a Linux build starts from, sourced by its step after
# stage.sh: the build's program component installed in $root under /usr, with the
# build's greet that carries the note of that package's type (PROGRAM, note.cmake) in
# place of its own, stripped by its target's strip (STRIP); and what such packages
# share: their description, NEWS as the package keeps it, and fix.
# NEWS as a package keeps it (news.cmake): FILE FORMAT
news() {
	"$GREET_CMAKE" -DNEWS="$SOURCE/NEWS" -DVERSION="$VERSION" -DFORMAT="$2" -DCONTACT="$contact" \
		-DOUT="$1" -P "$SOURCE/release/news.cmake"
}
description() {
	cat <<END
greet writes a greeting line, Hello and six full stops, to standard
output as soon as it starts, and again after every pause of 1000 seconds,
until it is stopped. It reads nothing, writes nothing else, and goes on
whatever becomes of a write. Between lines it sleeps.
END
}
# The licenses where RPM's %license and Arch put them, /usr/share/licenses/greet, as
# licenses: greet's and the C library's it carries.
share_licenses() {
	licenses=$root/usr/share/licenses/greet
	mkdir -p "$licenses"
	cp "$SOURCE/LICENSE" "$licenses/LICENSE"
	cp "$LIBC_NOTICE" "$licenses/LICENSE.musl"
}
# Files and folders of the sources' time, modes whatever the umask.
fix() {
	find "$root" -type d -exec chmod 0755 {} +
	find "$root" -type f -exec chmod 0644 {} +
	chmod 0755 "$program"
	find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
# (the source RPM's step takes the functions alone: it packs no build)
[ -z "${functions_only:-}" ] || return 0
root=$work/root
stage "$root" /usr --component program
# the same program, with its package's note, where the install put it (its bin folder)
program=$(find "$root" -type f -name greet -perm -u+x)
[ -n "$program" ] && [ "$(echo "$program" | wc -l)" -eq 1 ] ||
	{ echo "the install's program component holds no one program named greet: $program" >&2; exit 1; }
cp "$PROGRAM" "$program"
"$STRIP" "$program"
