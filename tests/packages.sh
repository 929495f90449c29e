#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures the packages that the build made hold what they should for every target, each
# path once and with fixed modes, and credit the C library that the static greet
# carries. Each .deb declares it (Built-Using, checked against Debian's own record of
# that musl-dev), holds a program of its Architecture (checked against Debian's own
# description of that architecture), passes lintian, and installs, runs under its runner
# and removes cleanly with dpkg (in a scratch root, so the machine is not touched); each
# .zip is what a Windows user needs, and each MSI holds its .zip's files. Each Linux
# package's program carries the package note of its type, this version and its
# architecture as the package names it, and the .deb's and the .rpm's differ from the
# .tar.gz's in the note's text alone (GREET_NOTES empty: this machine's build gives none
# of its own, and none is read). Each .rpm holds
# a program of its architecture (by RPM's own description of it), passes rpmlint, and
# installs, runs and removes cleanly with rpm in a scratch root, and names as its source
# the release's source RPM, which rpmbuild --rebuild builds greet from. Each package's SBOM
# (PACKAGE.cdx.json) validates against CycloneDX 1.5's schema and names greet, the
# checksum of the program in the package and what is linked into it, musl of its Debian
# version; SHA256SUMS covers them all.
# The musl of an architecture is this machine's musl-dev, or one of another release,
# unpacked with its dpkg record in a ROOT given with --musl (tests/musl.sh): its
# packages are checked against that record and that musl's notice.
# usage: packages.sh [--musl ROOT]... MUSL-NOTICE PACKAGE... (this machine's musl's
# notice; a .tar.gz as TGZ=ARCH, the Debian
# architecture of its program; a .deb as DEB=RUNNER: empty where this kernel runs it,
# "none" where its runner is not installed; an .rpm as RPM=ARCH=RUNNER; a .zip as
# ZIP=KIND=VERSION=NAME, what its greet.exe is and the Windows it asks for; an MSI as
# MSI=ZIP, the .zip of the same build, named before it; the manifests of
# Windows' package managers, the release notes and the container image's archive, which
# SHA256SUMS lists too; SHA256SUMS last)
# GREET_SBOM_SCHEMA is CycloneDX's bom-1.5 JSON schema, beside the schemas it refers to.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/musl.sh"
musl_machine_notice=$1
shift
. "$here/first-line.sh"
. "$here/headers.sh"
. "$here/check.sh"
# "MODE PATH" for each entry of a listing by tar -tv or dpkg-deb -c, sorted by path;
# fails if a path is there twice.
sorted() {
	listed=$(awk '{ sub(/^\.\//, "", $NF); sub(/\/$/, "", $NF); if ($NF != "") print $1, $NF }')
	twice=$(echo "$listed" | awk '{ print $2 }' | sort | uniq -d)
	[ -z "$twice" ] || fail "listed twice: $twice"
	echo "$listed" | LC_ALL=C sort -k2
}
# A text a user reads in a terminal or Notepad: no line wider than 80 columns.
fits() { # WHAT TEXT
	wide=$(echo "$2" | awk 'length > 80 { print FNR ": " $0 }')
	[ -z "$wide" ] || fail "$1 has lines wider than 80 columns: $wide"
}
# The same listing, or a failure that shows both.
holds() { # PACKAGE GOT WANT
	[ "$2" = "$3" ] || fail "$(printf '%s holds:\n%s\nwanted:\n%s' "$1" "$2" "$3")"
}
root=$work/root
# dpkg in the scratch root. Before it installs anything it wants ldconfig and
# start-stop-daemon on PATH, which a user's PATH on Debian lacks (/usr/sbin, /sbin).
dpkg_in_root() {
	PATH=$PATH:/usr/sbin:/sbin dpkg --root="$root" --force-not-root --force-script-chrootless \
		--force-architecture "$@"
}
# Each package by a path through the work folder (packed_here), SHA256SUMS's folder.
for last; do :; done
folder=$(dirname "$last") linked=$(packed_here "$folder")
for arg; do shift && set -- "$@" "$linked/${arg#"$folder"/}"; done

# The ELF machine and the cross compiler of the row of a Debian architecture, as the
# build gives them (GREET_MACHINES: ARCH=MACHINE=TRIPLE for each Linux target it packs,
# TRIPLE empty for this machine's).
row_of() { # ARCH
	row_machine="no row's ELF machine (GREET_MACHINES)" row_triple=""
	for row in ${GREET_MACHINES:-}; do
		case $row in "$1="*) row=${row#*=} row_machine=${row%%=*} row_triple=${row#*=} ;; esac
	done
}

# The program in a package is of the architecture it should be, where that can be told.
program_is() { # PACKAGE PROGRAM ARCH
	if ! command -v dpkg-architecture >/dev/null || ! command -v readelf >/dev/null; then
		skip "dpkg-architecture (dpkg-dev) or readelf (binutils) is not installed: no program is checked against its architecture"
	elif [ -z "$3" ]; then
		skip "dpkg is not installed: $1's architecture is not known"
	else
		row_of "$3"
		elf_is_deb "$2" "$3" "$row_machine" "$row_triple" ||
			fail "$1: its greet is not a program of $row_machine for $3${row_triple:+ ($row_triple)}, as dpkg-architecture describes it: $(readelf -h "$2")"
	fi
}

# The program in a package says which build it is: its package note, of this version, of
# the package's type and with its architecture as the package names it. Where the build
# gives no notes (GREET_NOTES empty), nothing is read.
note_is() { # PACKAGE PROGRAM TYPE ARCH
	[ -n "${GREET_NOTES:-}" ] || return 0
	if ! command -v readelf >/dev/null; then
		skip "readelf (binutils) is not installed: no program's package note is read"
		return
	fi
	want="{\"type\":\"$3\",\"name\":\"greet\",\"version\":\"$version\",\"architecture\":\"$4\"}"
	got=$(elf_note "$2") || fail "$1: its greet has no package note: $(readelf -n "$2" 2>&1)"
	[ "$got" = "$want" ] || fail "$1: its greet's package note is $got, not $want"
}
# The program in a package is stripped, as the build's is not: no symbol table and no
# debug sections.
stripped() { # PACKAGE PROGRAM
	if ! command -v readelf >/dev/null; then
		skip "readelf (binutils) is not installed: no program is checked for symbols"
	elif readelf -SW "$2" | grep -q -e ' \.symtab ' -e ' \.debug_'; then
		fail "$1: its greet is not stripped: $(readelf -SW "$2")"
	fi
}
# A .deb's or .rpm's program is the .tar.gz's of its architecture, in all but the text of
# its package note.
same_program() { # PACKAGE PROGRAM TGZ-PROGRAM
	if ! command -v readelf >/dev/null; then
		skip "readelf (binutils) is not installed: no program is compared with the .tar.gz's"
	else
		where=$(elf_differ_in_note "$3" "$2") || fail "$1: its greet is not the .tar.gz's but for its note: $where"
	fi
}

check_tgz() { # TGZ ARCH
	top=$(basename "$1" .tar.gz)
	tar -xzOf "$1" "$top/bin/greet" >"$work/greet"
	program_is "$1" "$work/greet" "$2"
	stripped "$1" "$work/greet"
	note_is "$1" "$work/greet" generic "${top#greet-"$version"-Linux-}"
	cp "$work/greet" "$work/tgz-$2"
	holds "$1" "$(tar -tvzf "$1" | sorted)" "$(sh "$here/installed.sh" t "$top")"
	musl_of "$2"
	tar -xzOf "$1" "$top/share/doc/greet/LICENSE.musl" | cmp -s - "$musl_notice" ||
		fail "$1's LICENSE.musl is not musl's notice ($musl_notice)"
	tar -xzOf "$1" "$top/README" | head -n 1 | grep -q "^greet $version for Linux" ||
		fail "$1's README is not of version $version"
	fits "$1's README" "$(tar -xzOf "$1" "$top/README")"
	check_sbom "$1" "$top/bin/greet" "$work/greet" "$(musl_linked "$top/bin/greet" "$2")"
}

# What an SBOM of a Linux package says is linked into its program: musl, of the version
# of musl-dev for the program's architecture, by its record.
musl_linked() { # PROGRAM ARCH
	musl_of "$2"
	printf 'linked\t%s\tmusl\t%s\tMIT\n' "$1" \
		"$(dpkg-query --admindir="$musl_admindir" -W -f='${Version}' "musl-dev:$2")"
}
# A Python that has jsonschema (python3-jsonschema), where there is one.
python=""
for py in /usr/bin/python3 python3; do
	! "$py" -c 'import jsonschema' 2>/dev/null || { python=$py; break; }
done
# The facts of an SBOM that validates against the schema, a line each: "subject NAME
# VERSION LICENSE", "file PATH SHA-256", "linked FILE NAME VERSION LICENSE PURL" and
# "depends REF REF", tab-separated; or a failure, with the schema's complaints.
sbom_facts() { # SBOM
	"$python" -W ignore::DeprecationWarning - "$GREET_SBOM_SCHEMA" "$1" <<'END'
import json, os, sys
import jsonschema
schema_file, sbom_file = sys.argv[1:]
folder, store = os.path.dirname(schema_file), {}
for name in os.listdir(folder):
    if name.endswith('.schema.json'):
        with open(os.path.join(folder, name)) as f:
            store['http://cyclonedx.org/schema/' + name] = json.load(f)
schema = store['http://cyclonedx.org/schema/' + os.path.basename(schema_file)]
with open(sbom_file) as f:
    bom = json.load(f)
validator = jsonschema.Draft7Validator(schema, resolver=jsonschema.RefResolver.from_schema(schema, store=store))
errors = [f"{'/'.join(map(str, e.absolute_path))}: {e.message}" for e in validator.iter_errors(bom)]
if errors:
    sys.exit('\n'.join(errors[:10]))
def licenses(c):
    return ' '.join(l.get('expression') or l['license'].get('id', '') for l in c.get('licenses', []))
def fact(*fields):
    print('\t'.join(str(f) for f in fields))
subject = bom['metadata']['component']
fact('subject', subject['name'], subject.get('version'), licenses(subject))
for c in bom.get('components', []):
    hashes = [h['content'] for h in c.get('hashes', []) if h['alg'] == 'SHA-256']
    fact('file', c['name'], *hashes)
    for linked in c.get('components', []):
        fact('linked', c['name'], linked['name'], linked.get('version'), licenses(linked), linked.get('purl', ''))
for d in bom.get('dependencies', []):
    for on in d.get('dependsOn', []):
        fact('depends', d['ref'], on)
END
}
# PACKAGE.cdx.json is the SBOM of PACKAGE: it validates, names greet of this version, MIT,
# and its program with the checksum of the program in the package, and says exactly
# LINKED (musl_linked's lines) is linked into it, each a dependency of the program.
check_sbom() { # PACKAGE PATH PROGRAM LINKED [SBOM]
	sbom=${5:-$1.cdx.json}
	[ -f "$sbom" ] || fail "$1 has no SBOM ($sbom)"
	if [ -z "$python" ]; then
		skip "python3-jsonschema is not installed: no SBOM is validated"
		return
	elif [ ! -f "${GREET_SBOM_SCHEMA:-}" ]; then
		skip "CycloneDX's schema is not installed (${GREET_SBOM_SCHEMA:-}): sh tests/all.sh installs it"
		return
	fi
	facts=$(sbom_facts "$sbom" 2>&1) || fail "$sbom does not validate against $GREET_SBOM_SCHEMA: $facts"
	tab=$(printf '\t')
	[ "$(echo "$facts" | grep '^subject')" = "subject${tab}greet$tab$version${tab}MIT" ] ||
		fail "$sbom does not name greet $version, MIT: $(echo "$facts" | grep '^subject')"
	echo "$facts" | grep -qx "file$tab$2$tab$(sha256sum <"$3" | cut -d' ' -f1)" ||
		fail "$sbom does not give $2 with the checksum of the program in $1"
	linked=$(echo "$facts" | grep '^linked' | cut -f1-5)
	[ "$linked" = "$4" ] || fail "$(printf '%s says linked into its program:\n%s\nwanted:\n%s' "$sbom" "$linked" "$4")"
	echo "$facts" | grep '^linked' | while IFS="$tab" read -r _ file name _; do
		echo "$facts" | grep -qx "depends${tab}file:$file${tab}library:$name" ||
			fail "$sbom: $file does not depend on $name"
	done
}

check_deb() { # DEB RUNNER
	deb=$1 arch=$(dpkg-deb -f "$1" Architecture)
	[ "${deb##*/}" = "greet_${version}_$arch.deb" ] || fail "$deb: Architecture $arch, Version $(dpkg-deb -f "$deb" Version)"
	[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: wrong Version"
	[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "$deb: a static program depends on nothing: $(dpkg-deb -f "$deb" Depends)"
	dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/greet >"$work/greet"
	program_is "$deb" "$work/greet" "$arch"
	note_is "$deb" "$work/greet" deb "$arch"
	same_program "$deb" "$work/greet" "$work/tgz-$arch"
	musl_of "$arch"
	built_using=$(dpkg-query --admindir="$musl_admindir" -W -f='${source:Package} (= ${source:Version})' "musl-dev:$arch")
	[ "$(dpkg-deb -f "$deb" Built-Using)" = "$built_using" ] ||
		fail "$deb: Built-Using is '$(dpkg-deb -f "$deb" Built-Using)', not that of musl-dev:$arch, '$built_using'"
	holds "$deb" "$(dpkg-deb -c "$deb" | sorted)" "$(sh "$here/installed.sh" d usr)"
	rm -rf "$root" && mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
	: >"$root/var/lib/dpkg/status"
	dpkg_in_root -i "$deb" >"$work/dpkg.log" 2>&1 || fail "$deb does not install: $(cat "$work/dpkg.log")"
	copyright=$(cat "$root/usr/share/doc/greet/copyright")
	credit=$(sed -e 's/^$/./' -e 's/^/ /' "$musl_notice")
	case $copyright in
	*" $built_using, whose copyright and licenses follow"*"$credit"*) ;;
	*) fail "$deb's copyright does not credit $built_using with its notice ($musl_notice)" ;;
	esac
	# shellcheck disable=SC2086 # the runner's words, none for this kernel's own
	case $2 in
	none) skip "the runner of $arch is not installed: the installed greet of $deb is not run" ;;
	*) [ "$(first_line $2 "$root/usr/bin/greet")" = "Hello......" ] || fail "the greet of $deb does not greet" ;;
	esac
	dpkg_in_root -r greet >/dev/null
	left=$({ cd "$root" && find usr -type f 2>/dev/null; } || true)
	[ -z "$left" ] || fail "left after removal of $deb: $left"
	check_sbom "$deb" usr/bin/greet "$work/greet" "$(musl_linked usr/bin/greet "$arch")"
	# the same SBOM without musl is found out
	if [ -n "$python" ] && [ -f "${GREET_SBOM_SCHEMA:-}" ]; then
		"$python" -c 'import json, sys
bom = json.load(open(sys.argv[1]))
for c in bom["components"]:
    c.pop("components", None)
json.dump(bom, open(sys.argv[2], "w"))' "$deb.cdx.json" "$work/no-musl.cdx.json"
		! (check_sbom "$deb" usr/bin/greet "$work/greet" "$(musl_linked usr/bin/greet "$arch")" \
			"$work/no-musl.cdx.json") >/dev/null || fail "an SBOM of $deb without musl passes its check"
	fi
}

check_rpm() { # RPM ARCH RUNNER
	rpm=$1
	q() { rpm -qp --qf "$1" "$rpm" 2>/dev/null; }
	[ "${rpm##*/}" = "greet-$version-1.$(q '%{ARCH}').rpm" ] || fail "$rpm: Arch $(q '%{ARCH}'), Version $(q '%{VERSION}')"
	[ "$(q '%{VERSION}')" = "$version" ] || fail "$rpm: wrong Version"
	# the source RPM it names is one of the release's (check_srpm checks that one)
	[ -f "$(dirname "$rpm")/$(q '%{SOURCERPM}')" ] ||
		fail "$rpm names the source RPM $(q '%{SOURCERPM}'), which the release does not hold"
	needs=$(rpm -qp --requires "$rpm" 2>/dev/null | grep -v '^rpmlib(' || true)
	[ -z "$needs" ] || fail "$rpm: a static program requires nothing: $needs"
	rpm2cpio "$rpm" | (cd "$work" && cpio -i --quiet --to-stdout ./usr/bin/greet) >"$work/greet"
	if command -v readelf >/dev/null; then
		row_of "$2"
		elf_is_rpm "$work/greet" "$(q '%{ARCH}')" "$row_machine" ||
			fail "$rpm: its greet is not a program of $row_machine for $(q '%{ARCH}'), as rpm describes it: $(readelf -h "$work/greet")"
	else
		skip "readelf (binutils) is not installed: no program is checked against its architecture"
	fi
	note_is "$rpm" "$work/greet" rpm "$(q '%{ARCH}')"
	same_program "$rpm" "$work/greet" "$work/tgz-$2"
	holds "$rpm" "$(rpm -qplv "$rpm" 2>/dev/null | awk '{ print $1, substr($NF, 2) }' | LC_ALL=C sort -k2)" \
		"$(sh "$here/installed.sh" r usr)"
	check_sbom "$rpm" usr/bin/greet "$work/greet" "$(musl_linked usr/bin/greet "$2")"
	if [ "$(id -u)" -ne 0 ]; then
		skip "rpm installs into a scratch root only as root: no .rpm is installed"
		return
	fi
	rm -rf "$root" && mkdir -p "$root"
	rpm="rpm --root=$root --dbpath=/var/lib/rpm"
	$rpm --initdb || fail "rpm cannot make a database in $root"
	$rpm -i --nodeps --ignorearch --noscripts "$1" >"$work/rpm.log" 2>&1 || fail "$1 does not install: $(cat "$work/rpm.log")"
	# shellcheck disable=SC2086 # the runner's words, none for this kernel's own
	case $3 in
	none) skip "the runner of $2 is not installed: the installed greet of $1 is not run" ;;
	*) [ "$(first_line $3 "$root/usr/bin/greet")" = "Hello......" ] || fail "the greet of $1 does not greet" ;;
	esac
	$rpm -e greet >"$work/rpm.log" 2>&1 || fail "$1 does not remove: $(cat "$work/rpm.log")"
	left=$({ cd "$root" && find usr -type f 2>/dev/null; } || true)
	[ -z "$left" ] || fail "left after removal of $1: $left"
}

# The source RPM that every .rpm names: a source package of the .rpm's name, version and
# release, of the recipe and the release's own source archive, byte for byte, from which
# rpmbuild --rebuild (in a scratch top folder, without the RPM database's check of what
# the build needs, which a Debian machine has not) builds greet for this machine: an
# .rpm of the release's .rpm's files and modes, whose greet greets.
check_srpm() { # SRPM
	srpm=$1 dir=$(dirname "$1")
	q() { rpm -qp --qf "$1" "$srpm" 2>/dev/null; }
	[ "$(q '%{NAME}-%{VERSION}-%{RELEASE}')" = "greet-$version-1" ] ||
		fail "$srpm is of $(q '%{NAME}-%{VERSION}-%{RELEASE}'), not greet-$version-1"
	[ "$(q '%{SOURCERPM}')" = "(none)" ] || fail "$srpm is no source package: it names $(q '%{SOURCERPM}') as its source"
	[ "$(rpm -qpl "$srpm" 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')" = "greet-$version-Source.tar.gz greet.rpmspec " ] ||
		fail "$srpm should hold the source archive and greet.rpmspec: $(rpm -qpl "$srpm" 2>/dev/null)"
	# what the build needs, asked of an RPM system before it builds: musl too, whose notice
	# its %files take, where a build without it links glibc and fails at its end
	for need in 'cmake >= 3.25' gcc-c++ musl-devel musl-libc-static; do
		rpm -qp --requires "$srpm" 2>/dev/null | grep -qxF "$need" ||
			fail "$srpm does not name $need among what its build requires: $(rpm -qp --requires "$srpm" 2>/dev/null | grep -v '^rpmlib(' | tr '\n' ' ')"
	done
	rm -rf "$work/srpm" && mkdir -p "$work/srpm"
	rpm2cpio "$srpm" | (cd "$work/srpm" && cpio -i --quiet "greet-$version-Source.tar.gz")
	cmp -s "$work/srpm/greet-$version-Source.tar.gz" "$dir/greet-$version-Source.tar.gz" ||
		fail "$srpm holds another source archive than the release's"
	arch=$(rpm --eval '%{_arch}')
	[ -f "$dir/greet-$version-1.$arch.rpm" ] || { skip "no .rpm of $arch, this machine's: $srpm is not rebuilt"; return; }
	rpmbuild --rebuild --nodeps --define "_topdir $work/srpm" "$srpm" >"$work/srpm.log" 2>&1 ||
		fail "rpmbuild --rebuild $srpm fails: $(tail -n 30 "$work/srpm.log")"
	rebuilt=$work/srpm/RPMS/$arch/greet-$version-1.$arch.rpm
	[ -f "$rebuilt" ] || fail "rpmbuild --rebuild $srpm made no greet-$version-1.$arch.rpm: $(find "$work/srpm/RPMS" -type f)"
	files() { rpm -qplv "$1" 2>/dev/null | awk '{ print $1, $NF }'; }
	[ "$(files "$rebuilt")" = "$(files "$dir/greet-$version-1.$arch.rpm")" ] ||
		fail "$srpm rebuilt holds $(files "$rebuilt"), not the release's .rpm's $(files "$dir/greet-$version-1.$arch.rpm")"
	rpm2cpio "$rebuilt" | (cd "$work/srpm" && cpio -i --quiet --to-stdout ./usr/bin/greet) >"$work/srpm/greet"
	chmod 0755 "$work/srpm/greet"
	[ "$(first_line "$work/srpm/greet")" = "Hello......" ] || fail "the greet that $srpm rebuilds does not greet"
	rm -rf "$work/srpm"
}

# A .zip: greet.exe with a README and the license for Windows users. Its greet.exe is of
# the kind its row says, by its PE header, and asks for the Windows the row says; its
# README says both, names the .zip it is in and lists every .zip made.
check_zip() { # ZIP KIND VERSION NAME
	[ "$(cmake -E tar tf "$1" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt greet.exe " ] ||
		fail "$1 should hold greet.exe, README.txt and LICENSE.txt: $(cmake -E tar tf "$1")"
	rm -rf "$root" && mkdir -p "$root"
	(cd "$root" && cmake -E tar xf "$1")
	for txt in README.txt LICENSE.txt; do
		[ "$(tr -cd '\n' <"$root/$txt" | wc -c)" = "$(tr -cd '\r' <"$root/$txt" | wc -c)" ] ||
			fail "$1: $txt does not end its lines in CR LF"
	done
	head -n 1 "$root/README.txt" | grep -q "^greet $version for Windows" || fail "$1: README.txt is not of version $version"
	pe_header "$root/greet.exe" || fail "$1: greet.exe has no PE header"
	# stripped: its file header points at no COFF symbol table
	[ "$(od -An -tu4 -j$((pe + 12)) -N4 "$root/greet.exe" | tr -d ' ')" = 0 ] ||
		fail "$1: greet.exe is not stripped: it has a symbol table"
	[ "$(pe_kind)" = "$2" ] || fail "$1: greet.exe is $(pe_kind) (machine $pe_machine), not $2"
	[ "$pe_os $pe_subsystem" = "$3 $3" ] ||
		fail "$1: greet.exe asks for Windows $pe_os (subsystem $pe_subsystem), not $3"
	readme=$(tr -d '\r' <"$root/README.txt")
	fits "$1's README.txt" "$readme"
	echo "$readme" | grep -q "is a $2 console program" || fail "$1: README.txt is not the $2 one's"
	echo "$readme" | tr '\n' ' ' | grep -q "asks for $4 or later (subsystem version $3)" ||
		fail "$1: README.txt does not ask for $4, $3"
	echo "$readme" | grep -q "^This is ${1##*/}\. " || fail "$1: README.txt does not name its .zip"
	for zip in $zips; do
		echo "$readme" | grep -q "^    ${zip##*/}  " || fail "$1: README.txt does not list ${zip##*/}"
	done
	# 32-bit greet.exe carries libgcc's 64-bit division, of the version Debian gives the
	# package its purl names; 64-bit greet.exe carries nobody's code
	linked=""
	if [ "$pe_machine" = IMAGE_FILE_MACHINE_I386 ] && [ -n "$python" ] && [ -f "${GREET_SBOM_SCHEMA:-}" ]; then
		purl=$(sbom_facts "$1.cdx.json" 2>/dev/null | awk -F '\t' '$1 == "linked" { print $6 }')
		deb=${purl#pkg:deb/debian/} deb=${deb%%@*}
		linked=$(printf 'linked\tgreet.exe\tlibgcc\t%s\tGPL-3.0-or-later WITH GCC-exception-3.1' \
			"$(dpkg-query -W -f='${Version}' "$deb" 2>/dev/null)")
	fi
	check_sbom "$1" greet.exe "$root/greet.exe" "$linked"
	echo "$linked" >"$work/linked-${1##*/}"
}

# An MSI holds the files of the .zip of its build, in greet's folder
# (msi.sh checks what it does with them), and its SBOM names its greet.exe, with what is
# linked into it, as the .zip's does.
check_msi() { # MSI ZIP
	if ! command -v msiextract >/dev/null; then
		skip "msiextract (msitools) is not installed: no MSI is read"
		return
	fi
	rm -rf "$root" && mkdir -p "$root/zip" "$root/msi"
	(cd "$root/zip" && cmake -E tar xf "$2")
	msiextract -C "$root/msi" "$1" >/dev/null || fail "msiextract cannot read $1"
	# (msiextract puts them in a folder for the Program Files folder, of its own name)
	exe=$(find "$root/msi" -name greet.exe)
	held=$(cd "$root/msi" && find . -type f | sort)
	# shellcheck disable=SC2012 # the files counted, not read
	{ [ "$(echo "$held" | wc -l)" = "$(ls "$root/zip" | wc -l)" ] && [ "${exe%/greet/greet.exe}" != "$exe" ]; } ||
		fail "$1 should hold the files of ${2##*/} in greet's folder: $held"
	for f in "$root/zip"/*; do
		cmp -s "$f" "${exe%/*}/${f##*/}" || fail "$1: its ${f##*/} is not that of ${2##*/}"
	done
	check_sbom "$1" greet/greet.exe "$root/zip/greet.exe" \
		"$(sed 's|^\(linked\t\)greet\.exe\t|\1greet/greet.exe\t|' "$work/linked-${2##*/}")"
}

debs="" rpms="" srpms="" names="" zips=""
for arg; do
	case ${arg%%=*} in *.zip) zips="$zips ${arg%%=*}" ;; esac
done
for arg; do
	p=${arg%%=*}
	[ -f "$p" ] || fail "no $p: make the packages first (cmake --build BUILD --target packages)"
	# a manager's manifest, in its folder, which manifests.sh checks (the PKGBUILD's, pacman.sh)
	case $p in */greet-*-winget/*.yaml | */greet-*-scoop/greet.json | */greet-*-pkgbuild/*)
		names="$names ${p#"${p%/*/*}"/}"
		continue
		;;
	esac
	case ${p##*/} in
	# the source archive, the PKGBUILD's, and the pacman packages: pacman.sh checks them
	greet-*-Source.tar.gz) names="$names ${p##*/}"; continue ;;
	greet-*.pkg.tar.zst) ;;
	greet-*.tar.gz) version=${p##*/greet-} version=${version%%-*}; check_tgz "$p" "${arg#*=}" ;;
	greet_*.deb) version=${p##*/greet_} version=${version%%_*}; check_deb "$p" "${arg#*=}"; debs="$debs $p" ;;
	greet-*.zip)
		version=${p##*/greet-} version=${version%%-*} rest=${arg#*=}
		kind=${rest%%=*} rest=${rest#*=}
		check_zip "$p" "$kind" "${rest%%=*}" "${rest#*=}"
		;;
	greet-*.msi) version=${p##*/greet-} version=${version%%-*}; check_msi "$p" "${arg#*=}" ;;
	greet-*.src.rpm) version=${p##*/greet-} version=${version%%-*}; srpms="$srpms $p"; names="$names ${p##*/}"; continue ;;
	greet-*.rpm) version=${p##*/greet-} version=${version%%-*}; rest=${arg#*=}; check_rpm "$p" "${rest%%=*}" "${rest#*=}"; rpms="$rpms $p" ;;
	greet-*-oci.tar) names="$names ${p##*/}"; continue ;; # the container image: image.sh checks it
	greet-*-release-notes.txt)
		# the current version's entry of NEWS: its heading, then its changes
		version=${p##*/greet-} version=${version%-release-notes.txt}
		head -n 1 "$p" | grep -qx "greet $version ([0-9-]*)" || fail "${p##*/} is not of version $version: $(head -n 1 "$p")"
		sed -n 3p "$p" | grep -q '^- ' || fail "${p##*/} has no change under its heading: $(sed -n 2,3p "$p")"
		names="$names ${p##*/}"
		continue
		;;
	SHA256SUMS) sums=$p; continue ;;
	*) fail "not a package: $p" ;;
	esac
	names="$names ${p##*/} ${p##*/}.cdx.json"
done
# after the .rpms, which name it
for srpm in $srpms; do check_srpm "$srpm"; done
if command -v lintian >/dev/null; then
	# lintian leaves its scratch databases (mldbm-*) in TMPDIR: they go with the work folder
	# shellcheck disable=SC2086 # the .debs, a word each
	complaints=$(TMPDIR=$work lintian $debs 2>&1 | grep -E '^[EW]: ' || true)
	[ -z "$complaints" ] || fail "lintian: $complaints"
else
	skip "lintian is not installed"
fi
if [ -z "$rpms" ]; then
	skip "rpmbuild (rpm) is not installed: no .rpm was made"
elif ! command -v readelf >/dev/null; then
	skip "readelf (binutils) is not installed, which rpmlint runs: rpmlint is not run"
elif command -v rpmlint >/dev/null; then
	# shellcheck disable=SC2086 # the .rpms, a word each
	complaints=$(rpmlint -c "$here/../release/rpmlint.toml" $rpms 2>&1 | grep -E '^[^ ]+: [EW]: ' || true)
	[ -z "$complaints" ] || fail "rpmlint: $complaints"
else
	skip "rpmlint is not installed"
fi

# Every package, and nothing else, with its checksum.
cd "$(dirname "$sums")"
# shellcheck disable=SC2086 # the names, a word each
[ "$(awk '{ print $2 }' SHA256SUMS | sort | tr '\n' ' ')" = "$(echo $names | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
	fail "SHA256SUMS does not list every package: $(cat SHA256SUMS)"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not match the packages"
# Packing installs each build into a stage of its own, and leaves no record of that
# install in the build (which would be a component's install the user never made).
left=$(ls ../install_manifest_*.txt ../*/install_manifest_*.txt 2>/dev/null || true)
[ -z "$left" ] || fail "packing left the records of its stagings in the builds: $left"
[ -z "$skipped" ] || { echo "skipped: $(echo "${skipped#; }" | sed "s/; /\n/g" | sort -u | paste -sd ";" -)"; exit 77; }
