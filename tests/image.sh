#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures the container image that the build made is greet alone for every Linux target
# of the table, under one index, read as podman and docker read it (skopeo): the index
# lists each target's platform once, and that of every Linux .tar.gz packed beside it; each platform's image runs /usr/bin/greet as an
# unprivileged numeric user, with the project's version, license and source, dated by
# the sources, on the index, its manifest and its labels alike; its one layer holds
# greet and the two licenses, with fixed modes, owned by root and of the sources' time,
# its greet is that of that target's .tar.gz, byte for byte, of that platform by its ELF
# header and with the generic package note of this version (GREET_NOTES empty: the build
# gives none), its LICENSE.musl the notice of the musl of its architecture
# (tests/musl.sh), and greets under that target's runner. The archive is the layout,
# sorted, of the same owner, modes and time. Where this kernel runs a target, the image
# is loaded into a throw-away podman storage and run as a container, which greets
# first, as that user, and ends at once at a stop, with --init (and only at the grace
# period's end without).
# usage: image.sh [--musl ROOT]... LAYOUT ARCHIVE EPOCH-FILE LICENSE NOTICE
# TARGET=PLATFORM=TGZ=ARCH=RUNNER... (TGZ the target's .tar.gz; NOTICE this machine's
# musl's, ROOT another release's musl, as packages.sh takes them; PLATFORM as OCI names
# it, such as arm/v7, and empty where the table names none; ARCH Debian's name of the
# target's architecture; RUNNER empty
# where this kernel runs the program, "none" where its runner is not installed). The
# containers run in a namespace of their own, where the script runs itself as image.sh
# --contained WORK ARCHIVE VERSION PLATFORM..., this machine's platform first.
set -eu
fail() { echo "$*"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)

# Inside the namespaces that image.sh makes: a mount namespace of its own, and a process
# namespace whose end ends every process in it, containers too.
# shellcheck disable=SC2086 # $podman and $run are a command's words (paths of mktemp's)
if [ "${1:-}" = --contained ]; then
	work=$2 archive=$3 version=$4
	shift 4
	# crun refuses a machine whose cgroups are mixed, v1 hierarchies with a v2 one that
	# holds a controller (hugetlb, here): here the v2 one is not mounted, so crun sees v1
	# alone, and with --cgroups=disabled makes no cgroup at all.
	if [ "$(stat -f -c %T /sys/fs/cgroup)" = tmpfs ] && mountpoint -q /sys/fs/cgroup/unified; then
		umount /sys/fs/cgroup/unified
	fi
	# podman keeps its runtime's state under /run and a cache of blobs under /var/lib,
	# whatever its storage: those of this namespace are in memory, and go with it.
	mount -t tmpfs tmpfs /run
	mount -t tmpfs tmpfs /var/lib
	mkdir -p "$work/tmp"
	export TMPDIR="$work/tmp"
	podman="podman --root $work/root --runroot $work/run --tmpdir $work/tmp --storage-driver vfs
		--cgroup-manager cgroupfs --events-backend none --network-config-dir $work/net
		--volumepath $work/volumes"
	# The default limits podman asks for are above this process's, which a container
	# without the privilege to raise them cannot take: greet and its init need few.
	run="run --network=none --cgroups=disabled --ulimit nofile=1024:1024 --ulimit nproc=1024:1024"
	# a container of IMAGE, named NAME, started with OPTIONS: what it writes first, that
	# it runs as USER, and how a stop ends it, after how many seconds, as "SECONDS STATUS"
	greets() { # NAME IMAGE USER OPTION...
		name=$1 image=$2 user=$3
		shift 3
		fifo=$work/$name.out
		mkfifo "$fifo"
		timeout 60 $podman $run --rm --name "$name" "$@" "$image" >"$fifo" 2>"$work/$name.log" &
		pid=$!
		line=$(timeout 20 head -c 12 "$fifo" | od -An -c | tr -s ' ')
		[ "$line" = " H e l l o . . . . . . \n" ] || fail "$name: the container wrote '$line', not Hello......: $(cat "$work/$name.log")"
		# its init's child, greet, as the image's user and group
		init=$(timeout 20 $podman inspect --format '{{.State.Pid}}' "$name")
		child=$(tr -d ' ' <"/proc/$init/task/$init/children")
		[ -n "$child" ] || child=$init # greet is the first process itself, without --init
		[ "$(cat "/proc/$child/comm")" = greet ] || fail "$name: no greet runs in the container"
		ids=$(awk '/^Uid:/ { u = $2 } /^Gid:/ { g = $2 } END { print u ":" g }' "/proc/$child/status")
		[ "$ids" = "$user" ] || fail "$name: greet runs as $ids, not $user"
		start=$(date +%s)
		timeout 30 $podman stop -t 4 "$name" >/dev/null 2>>"$work/$name.log"
		status=0
		wait "$pid" || status=$?
		stopped="$(($(date +%s) - start)) $status"
	}
	loaded=$(timeout 60 $podman load -q -i "$archive" 2>&1) || fail "podman load: $loaded"
	[ "$loaded" = "Loaded image: localhost/greet:$version" ] || fail "podman load named it otherwise: $loaded"
	native=$1
	user=$(timeout 20 $podman image inspect --format '{{.Config.User}}' "greet:$version")
	arch=$(timeout 20 $podman image inspect --format '{{.Os}}/{{.Architecture}}' "greet:$version")
	[ "$arch" = "linux/${native%%/*}" ] || fail "podman load took the image of $arch, not this machine's, linux/$native"
	# As README says: with --init, a stop's SIGTERM ends it at once (128 + 15); without,
	# greet is the namespace's first process, which SIGTERM does not end, so the stop
	# waits out its grace period of 4 s and kills it (128 + 9).
	greets with-init "greet:$version" "$user" --init
	case $stopped in [0-2]" 143") ;; *) fail "with --init, a stop ended the container after $stopped (seconds, status), not at once by SIGTERM" ;; esac
	greets without-init "greet:$version" "$user"
	case $stopped in [4-9]" 137") ;; *) fail "without --init, a stop ended the container after $stopped (seconds, status), not at the grace period's end" ;; esac
	echo "this machine's image, $native, loaded as greet:$version, greets as $user and stops at once with --init"
	shift
	for platform; do
		arch=${platform%%/*} variant=""
		case $platform in */*) variant=${platform#*/} ;; esac
		id=$(timeout 60 $podman pull -q --arch "$arch" ${variant:+--variant "$variant"} "oci-archive:$archive" 2>&1) ||
			fail "podman pull of $platform: $id"
		user=$(timeout 20 $podman image inspect --format '{{.Config.User}}' "$id")
		greets "greet-$arch" "$id" "$user" --init
		case $stopped in [0-2]" 143") ;; *) fail "$platform with --init: a stop ended it after $stopped (seconds, status)" ;; esac
		echo "the image of $platform greets as $user"
	done
	exit 0
fi

. "$here/musl.sh"
[ $# -ge 6 ] || { echo "usage: image.sh [--musl ROOT]... LAYOUT ARCHIVE EPOCH-FILE LICENSE NOTICE TARGET=PLATFORM=TGZ=ARCH=RUNNER..." >&2; exit 2; }
layout=$1 archive=$2 epoch=$(cat "$3") license=$4 musl_machine_notice=$5
shift 5
. "$here/first-line.sh"
. "$here/headers.sh"
skipped=""
skip() { skipped="$skipped; $*"; }
for tool in skopeo jq; do
	command -v $tool >/dev/null || { echo "$tool is not installed: the container image is not checked"; exit 77; }
done
work=$(mktemp -d)
# the work folder goes at a signal too, once the command under way has ended
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
version=${archive##*/greet-} version=${version%-oci.tar}
created=$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%SZ)
dated=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
ref="oci:$layout:greet:$version"

# A blob of the layout, as FILE, once it is found to be what its digest says.
blob() { # DIGEST FILE
	f=$layout/blobs/sha256/${1#sha256:}
	[ -f "$f" ] || fail "$ref: no blob $1"
	[ "sha256:$(sha256sum <"$f" | cut -d' ' -f1)" = "$1" ] || fail "$ref: blob $1 is not what its digest says"
	cp "$f" "$2"
}
# What the image says of greet, a line each: the annotations' (or labels') version,
# license, title and time, and whether its source is an address and it has a description.
said='[."org.opencontainers.image.version", ."org.opencontainers.image.licenses",
	."org.opencontainers.image.title", ."org.opencontainers.image.created",
	(."org.opencontainers.image.source" // "" | test("^https?://[^ ]+$")),
	(."org.opencontainers.image.description" // "" | length > 0)] | map(tostring) | join("\n")'
says=$(printf '%s\nMIT\ngreet\n%s\ntrue\ntrue' "$version" "$created")
tells() { # WHAT JSON-OF-ITS-ANNOTATIONS
	[ "$(echo "$2" | jq -r "$said")" = "$says" ] ||
		fail "$(printf '%s says:\n%s\nwanted:\n%s' "$1" "$(echo "$2" | jq -r "$said")" "$says")"
}

# Every Linux target has its platform: one that OCI's names do not know has no image.
for image; do
	rest=${image#*=}
	arch=${rest#*=} arch=${arch#*=} arch=${arch%%=*}
	[ -n "${rest%%=*}" ] || fail "${image%%=*}: OCI names no platform of its architecture ($arch): it has no image"
done

# The index: every platform of the table, each once, and nothing else.
skopeo inspect --raw "$ref" >"$work/index.json" || fail "skopeo cannot read $ref"
[ "$(jq -r .mediaType "$work/index.json")" = application/vnd.oci.image.index.v1+json ] ||
	fail "$ref is not an index of images: $(jq -c . "$work/index.json")"
listed=$(jq -r '.manifests[] | .platform | "\(.os)/\(.architecture)\(if .variant then "/" + .variant else "" end)"' \
	"$work/index.json" | LC_ALL=C sort)
wanted=$(for image; do platform=${image#*=}; echo "linux/${platform%%=*}"; done | LC_ALL=C sort)
[ "$listed" = "$wanted" ] || fail "$(printf 'the index lists:\n%s\nwanted:\n%s' "$listed" "$wanted")"
# ...and the greet of every Linux .tar.gz beside it has its image there, by the platform
# of its own ELF header: a build that left a target out of the image would leave it out
# of the list above too.
for tgz in "${archive%/*}/greet-$version-Linux-"*.tar.gz; do
	[ -e "$tgz" ] || continue
	mkdir "$work/tgz"
	tar -xzf "$tgz" -C "$work/tgz"
	platform=$(oci_platform "$(find "$work/tgz" -type f -name greet | head -n 1)")
	rm -rf "$work/tgz"
	# shellcheck disable=SC2086,SC2116 # the platforms on one line
	echo "$listed" | grep -qxF "linux/$platform" ||
		fail "the index holds no image of ${tgz##*/}'s greet, linux/$platform: $(echo $listed)"
done
annotations=$(jq -S -c .annotations "$work/index.json")
tells "the index" "$annotations"

# The archive is the layout: the same index, the same files, sorted, of root, of fixed
# modes and of the sources' time.
skopeo inspect --raw "oci-archive:$archive:greet:$version" | cmp -s - "$work/index.json" ||
	fail "$archive does not hold the index of $layout"
mkdir "$work/unpacked"
tar -xf "$archive" -C "$work/unpacked"
diff -r "$layout" "$work/unpacked" >/dev/null || fail "$archive does not hold what $layout holds"
entries=$(TZ=UTC0 tar --numeric-owner --full-time -tvf "$archive" | awk '{ print $1, $2, $4, $5, $6 }')
paths=$(echo "$entries" | awk '{ sub(/\/$/, "", $5); print $5 }')
[ "$paths" = "$(echo "$paths" | LC_ALL=C sort)" ] || fail "$archive's entries are not sorted: $paths"
odd=$(echo "$entries" | grep -v -e "^drwxr-xr-x 0/0 $dated " -e "^-rw-r--r-- 0/0 $dated " || true)
[ -z "$odd" ] || fail "$(printf '%s: entries not of 0/0, 0755 or 0644 and %s:\n%s' "$archive" "$dated" "$odd")"

# Each platform's image.
native=""
others=""
for image; do
	target=${image%%=*} rest=${image#*=}
	platform=${rest%%=*} rest=${rest#*=}
	tgz=${rest%%=*} rest=${rest#*=}
	deb_arch=${rest%%=*} runner=${rest#*=}
	arch=${platform%%/*} variant=""
	case $platform in */*) variant=${platform#*/} ;; esac
	dir=$work/$target
	mkdir "$dir"
	digest=$(jq -r --arg a "$arch" --arg v "$variant" \
		'.manifests[] | select(.platform.architecture == $a and (.platform.variant // "") == $v) | .digest' \
		"$work/index.json")
	blob "$digest" "$dir/manifest.json"
	manifest=$dir/manifest.json
	[ "$(jq -r '.mediaType, (.layers | length), .layers[0].mediaType' "$manifest" | tr '\n' ' ')" = \
		"application/vnd.oci.image.manifest.v1+json 1 application/vnd.oci.image.layer.v1.tar+gzip " ] ||
		fail "$target: its manifest is not of one gzip layer: $(jq -c . "$manifest")"
	[ "$(jq -S -c .annotations "$manifest")" = "$annotations" ] ||
		fail "$target: its manifest's annotations are not the index's: $(jq -S -c .annotations "$manifest")"
	# the configuration skopeo takes for this platform, as podman and docker would
	skopeo --override-os linux --override-arch "$arch" ${variant:+--override-variant "$variant"} \
		inspect --config --raw "$ref" >"$dir/config.json"
	[ "sha256:$(sha256sum <"$dir/config.json" | cut -d' ' -f1)" = "$(jq -r .config.digest "$manifest")" ] ||
		fail "$target: skopeo takes another image for $platform than the index lists"
	config=$dir/config.json
	[ "$(jq -r '"\(.os)/\(.architecture)\(if .variant then "/" + .variant else "" end)"' "$config")" = "linux/$platform" ] ||
		fail "$target: its image is for $(jq -r '"\(.os)/\(.architecture) \(.variant)"' "$config"), not linux/$platform"
	[ "$(jq -c .config.Entrypoint "$config")" = '["/usr/bin/greet"]' ] ||
		fail "$target: the entry point is $(jq -c .config.Entrypoint "$config"), not /usr/bin/greet"
	[ "$(jq -c .config.Cmd "$config")" = null ] || fail "$target: greet is given arguments: $(jq -c .config.Cmd "$config")"
	# a numeric user and group, neither of them root's, need no /etc/passwd
	user=$(jq -r .config.User "$config")
	echo "$user" | grep -qE '^[1-9][0-9]*:[1-9][0-9]*$' || fail "$target: runs as '$user', not a numeric user and group other than root's"
	[ "$(jq -S -c .config.Labels "$config")" = "$annotations" ] ||
		fail "$target: its labels are not the index's annotations: $(jq -S -c .config.Labels "$config")"
	[ "$(jq -r '.created, .history[].created' "$config" | sort -u)" = "$created" ] ||
		fail "$target: its image is not dated $created: $(jq -r '.created, .history[].created' "$config" | sort -u | tr '\n' ' ')"
	# the layer: its digest before compression is the configuration's
	blob "$(jq -r '.layers[0].digest' "$manifest")" "$dir/layer.tar.gz"
	[ "$(jq -r '.rootfs.type, .rootfs.diff_ids[]' "$config" | tr '\n' ' ')" = \
		"layers sha256:$(gzip -dc "$dir/layer.tar.gz" | sha256sum | cut -d' ' -f1) " ] ||
		fail "$target: its configuration does not name its one layer: $(jq -c .rootfs "$config")"
	listing=$(TZ=UTC0 tar --numeric-owner --full-time -tvzf "$dir/layer.tar.gz")
	got=$(echo "$listing" | awk '{ sub(/\/$/, "", $6); print $1, $6 }')
	[ "$got" = "$(sh "$here/installed.sh" o usr)" ] ||
		fail "$(printf '%s: its layer holds:\n%s\nwanted:\n%s' "$target" "$got" "$(sh "$here/installed.sh" o usr)")"
	odd=$(echo "$listing" | awk -v dated="$dated" '$2 != "0/0" || $4 " " $5 != dated' || true)
	[ -z "$odd" ] || fail "$(printf '%s: entries of its layer not of 0/0 and %s:\n%s' "$target" "$dated" "$odd")"
	mkdir "$dir/root"
	tar -xzf "$dir/layer.tar.gz" -C "$dir/root"
	top=${tgz##*/} top=${top%.tar.gz}
	tar -xzOf "$tgz" "$top/bin/greet" >"$dir/shipped" || fail "$target: $tgz holds no $top/bin/greet"
	cmp -s "$dir/root/usr/bin/greet" "$dir/shipped" || fail "$target: its image's greet is not that of $tgz"
	cmp -s "$dir/root/usr/share/doc/greet/LICENSE" "$license" || fail "$target: its image's LICENSE is not $license"
	musl_of "$deb_arch"
	cmp -s "$dir/root/usr/share/doc/greet/LICENSE.musl" "$musl_notice" ||
		fail "$target: its image's LICENSE.musl is not musl's notice ($musl_notice)"
	if command -v readelf >/dev/null; then
		[ "$(oci_platform "$dir/root/usr/bin/greet")" = "$platform" ] ||
			fail "$target: its image's greet is for $(oci_platform "$dir/root/usr/bin/greet"), not $platform"
		# the generic package note of this version, as the .tar.gz's
		note=$(elf_note "$dir/root/usr/bin/greet") || note="none"
		case ${GREET_NOTES:+$note} in
		"" | "{\"type\":\"generic\",\"name\":\"greet\",\"version\":\"$version\",\"architecture\":"*) ;;
		*) fail "$target: its image's greet's package note is $note, not the generic one of $version" ;;
		esac
	else
		skip "readelf (binutils) is not installed: no image's greet is checked against its platform"
	fi
	# shellcheck disable=SC2086 # the runner's words, none for this kernel's own
	case $runner in
	none) skip "the runner of $target is not installed: its image's greet is not run" ;;
	*) [ "$(first_line $runner "$dir/root/usr/bin/greet")" = "Hello......" ] || fail "$target: its image's greet does not greet" ;;
	esac
	# this kernel's own, loaded and run by podman; this machine's first
	if [ -z "$runner" ] && [ "$target" = linux ]; then
		native=$platform
	elif [ -z "$runner" ]; then
		others="$others $platform"
	fi
done

# Run as containers, by podman in namespaces of its own.
if ! command -v podman >/dev/null; then
	skip "podman is not installed: the image is not run as a container"
elif [ -z "$native" ]; then
	skip "this machine's target is not in the image: it is not run as a container"
elif [ "$(id -u)" -ne 0 ]; then
	skip "podman runs the image here as root only: it is not run as a container"
elif ! unshare --mount --pid --fork --kill-child --mount-proc true 2>/dev/null; then
	skip "unshare cannot make a mount and a process namespace here: the image is not run as a container"
else
	# shellcheck disable=SC2086 # the platforms, a word each
	timeout 300 unshare --mount --pid --fork --kill-child --mount-proc \
		sh "$0" --contained "$work/podman" "$archive" "$version" $native $others >"$work/podman.log" 2>&1 ||
		fail "podman: $(cat "$work/podman.log")"
	cat "$work/podman.log"
fi
[ -z "$skipped" ] || { echo "skipped: $(echo "${skipped#; }" | sed "s/; /\n/g" | sort -u | paste -sd ";" -)"; exit 77; }
