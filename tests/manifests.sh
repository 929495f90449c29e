#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures the manifests of Windows' package managers that the build made install what
# the .zips hold: winget's folder (version, default locale and installer manifests) and
# scoop's greet.json parse, with each key once, and have every field that their managers
# require; each has exactly one installer for each .zip (and winget's one for each MSI,
# for a machine, by the MSI's ProductCode), of the architecture of the greet.exe in it
# (by its PE header), downloaded from the release address under its name and checked by
# its SHA-256; both are of the project's version and description, MIT,
# and put greet.exe, which every .zip holds, on PATH as the command greet.
# usage: manifests.sh VERSION DESCRIPTION HOMEPAGE ADDRESS FILE... (HOMEPAGE may be
# empty; ADDRESS is the release's; FILE: each .zip and MSI, the three winget manifests,
# greet.json)
set -eu
[ $# -gt 4 ] || { echo "usage: manifests.sh VERSION DESCRIPTION HOMEPAGE ADDRESS FILE..." >&2; exit 2; }
version=$1 description=$2 homepage=$3 address=$4
shift 4
while [ "${address%/}" != "$address" ]; do address=${address%/}; done
. "$(cd "$(dirname "$0")" && pwd)/check.sh"
fail() { printf "%s\n" "$*"; exit 1; }
# Each file by a path through the work folder (packed_here), the first .zip's folder.
folder=$(dirname "$1") linked=$(packed_here "$folder")
for file; do shift && set -- "$@" "$linked/${file#"$folder"/}"; done
. "$(cd "$(dirname "$0")" && pwd)/headers.sh"

# A Python that reads YAML (python3-yaml), where there is one.
python=""
for py in /usr/bin/python3 python3; do
	! "$py" -c 'import yaml' 2>/dev/null || { python=$py; break; }
done
[ -n "$python" ] || { echo "python3-yaml is not installed: no manifest is read; skipped"; exit 77; }

zips="" msis="" winget="" scoop=""
for p; do
	[ -f "$p" ] || fail "no $p: make the packages first (cmake --build BUILD --target packages)"
	case ${p##*/} in
	*.zip) zips="$zips $p" ;;
	*.msi) msis="$msis $p" ;;
	*.yaml) winget="$winget $p" ;;
	greet.json) scoop=$p ;;
	*) fail "neither a .zip, an MSI nor a manifest: $p" ;;
	esac
done
[ -n "$zips" ] || fail "no .zip given"
[ -n "$scoop" ] || fail "no greet.json given"

# Every value of every manifest, a line each: "MANIFEST PATH VALUE", tab-separated, where
# PATH is the keys and list indexes down to it joined by /, and VALUE is JSON, so that a
# number or a list where a string should be shows; "PATH/#" is a list's length and
# "PATH/{}" the keys of a mapping. Or a failure: a file that does not parse, a key given
# twice (which YAML forbids and winget refuses), a manifest that is not a mapping.
# shellcheck disable=SC2086 # the winget manifests, a word each
"$python" - $winget "$scoop" >"$work/facts" 2>"$work/error" <<'END' || fail "$(cat "$work/error")"
import json, os, sys
import yaml
class Loader(yaml.SafeLoader):
    def construct_mapping(self, node, deep=False):
        keys = [self.construct_object(key, deep=deep) for key, _ in node.value]
        twice = sorted({str(k) for k in keys if keys.count(k) > 1})
        if twice:
            raise yaml.YAMLError(f"{node.start_mark}: given twice: {', '.join(twice)}")
        return super().construct_mapping(node, deep)
def once(pairs):
    keys = [k for k, _ in pairs]
    twice = sorted({k for k in keys if keys.count(k) > 1})
    if twice:
        raise ValueError(f"given twice: {', '.join(twice)}")
    return dict(pairs)
def flat(name, path, value):
    if isinstance(value, dict):
        print(f"{name}\t{path}{{}}\t{' '.join(map(str, value))}")
        for key, item in value.items():
            flat(name, f"{path}{key}/", item)
    elif isinstance(value, list):
        print(f"{name}\t{path}#\t{len(value)}")
        for index, item in enumerate(value):
            flat(name, f"{path}{index}/", item)
    else:
        print(f"{name}\t{path[:-1]}\t{json.dumps(value, ensure_ascii=False)}")
for file in sys.argv[1:]:
    name = os.path.basename(file)
    try:
        with open(file, encoding='utf-8') as f:
            if name.endswith('.json'):
                manifest = json.load(f, object_pairs_hook=once)
            else:
                manifest = yaml.load(f, Loader=Loader)
    except (OSError, ValueError, yaml.YAMLError) as e:
        sys.exit(f"{file} does not parse: {e}")
    if not isinstance(manifest, dict):
        sys.exit(f"{file} is not a mapping of fields")
    flat(name, '', manifest)
END
value() { # MANIFEST PATH: its value, or nothing where it has none
	awk -F '\t' -v m="$1" -v p="$2" '$1 == m && $2 == p { print $3 }' "$work/facts"
}
want() { # MANIFEST PATH VALUE (JSON)
	got=$(value "$1" "$2")
	[ "$got" = "$3" ] || fail "$1: $2 is ${got:-missing}, not $3"
}
string() { # MANIFEST PATH...: each is a string of one character or more
	m=$1
	shift
	for path; do
		case $(value "$m" "$path") in
		'"'?*'"') ;;
		'') fail "$m: $path is missing: it is required" ;;
		*) fail "$m: $path is not a string: $(value "$m" "$path")" ;;
		esac
	done
}
json() { printf '"%s"' "$(printf '%s' "$1" | sed 's/[\\"]/\\&/g')"; } # a one-line text as a JSON string
words() { printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' '; } # in one order

# winget: one folder of a version manifest, its default locale's and its installers',
# named by the package identifier (Publisher.Name) and the locale, and nothing else.
# shellcheck disable=SC2086 # the manifests, a word each
set -- $winget
[ $# -eq 3 ] || fail "winget's manifests are three files, not: $winget"
folder=$(dirname "$1")
v=${1##*/}
id=${v%.yaml}
echo "$id" | grep -Eq '^[^.[:space:]]+(\.[^.[:space:]]+)+$' || fail "$v: the package identifier is not Publisher.Name: $id"
want "$v" PackageIdentifier "$(json "$id")"
locale=$(value "$v" DefaultLocale | tr -d '"')
[ -n "$locale" ] || fail "$v: DefaultLocale is missing: it is required"
i=$id.installer.yaml l=$id.locale.$locale.yaml
# shellcheck disable=SC2012 # names compared, not read as paths
[ "$(ls "$folder" | LC_ALL=C sort | tr '\n' ' ')" = "$(printf '%s\n' "$i" "$l" "$v" | LC_ALL=C sort | tr '\n' ' ')" ] ||
	fail "$folder should hold $v, $i and $l alone: $(ls "$folder")"
for m in "$i" "$l"; do
	[ -n "$(value "$m" '{}')" ] || fail "winget's manifests are $v, $i and $l, not: $winget"
done
# The fields that winget's manifest version 1.6.0 requires, as winget's JSON schemas of
# that version (manifest.version, .defaultLocale and .installer.1.6.0.json) give them.
string "$v" PackageIdentifier PackageVersion DefaultLocale ManifestType ManifestVersion
string "$l" PackageIdentifier PackageVersion PackageLocale Publisher PackageName License \
	ShortDescription ManifestType ManifestVersion
string "$i" PackageIdentifier PackageVersion ManifestType ManifestVersion
[ "$(value "$i" 'Installers/#')" -ge 1 ] 2>/dev/null || fail "$i: Installers is missing or empty: it is required"
for m in "$v" "$l" "$i"; do
	want "$m" ManifestVersion '"1.6.0"'
	want "$m" PackageIdentifier "$(json "$id")"
	want "$m" PackageVersion "$(json "$version")"
done
want "$v" ManifestType '"version"'
want "$l" ManifestType '"defaultLocale"'
want "$i" ManifestType '"installer"'
want "$l" PackageLocale "$(json "$locale")"
want "$l" PackageName '"greet"'
case $(value "$l" Publisher) in '"'??*'"') ;; *) fail "$l: Publisher is not a name of two characters or more: $(value "$l" Publisher)" ;; esac
want "$l" License '"MIT"'
want "$l" ShortDescription "$(json "$description")"
if [ -n "$homepage" ]; then
	want "$l" PackageUrl "$(json "$homepage")"
else
	want "$l" PackageUrl ""
fi
# An installer's field is its own, or the manifest's where it has none.
field() { # INDEX PATH
	own=$(value "$i" "Installers/$1/$2")
	[ -n "$own" ] || own=$(value "$i" "$2")
	printf '%s\n' "$own"
}

# Both point at the release, from where winget downloads only over http or https.
case $address in https://?* | http://?*) ;; *) fail "the release address is not an http or https one: $address" ;; esac

# scoop: the fields that scoop requires, as its schema.json gives them: version, license,
# and homepage, which greet has where project(HOMEPAGE_URL) gives it; a url, here each
# architecture's.
s=${scoop##*/}
string "$s" version license
want "$s" version "$(json "$version")"
want "$s" description "$(json "$description")"
want "$s" license '"MIT"'
if [ -n "$homepage" ]; then
	want "$s" homepage "$(json "$homepage")"
else
	want "$s" homepage ""
fi
want "$s" url ""
want "$s" bin '"greet.exe"'

# The indexes of winget's installers of an architecture and type.
installer() { # ARCH TYPE
	awk -F '\t' -v m="$i" -v a="\"$1\"" '$1 == m && $2 ~ /^Installers\/[0-9]+\/Architecture$/ && $3 == a { split($2, p, "/"); print p[2] }' "$work/facts" |
		while read -r at; do [ "$(field "$at" InstallerType)" != "\"$2\"" ] || echo "$at"; done
}
# Each .zip: one installer in each manager's manifest, of the architecture of its
# greet.exe by its PE header.
winget_archs="" scoop_archs=""
for zip in $zips; do
	name=${zip##*/}
	rm -rf "$work/zip" && mkdir "$work/zip"
	(cd "$work/zip" && cmake -E tar xf "$zip" greet.exe) || fail "$zip does not hold greet.exe"
	pe_header "$work/zip/greet.exe" || fail "$zip: its greet.exe has no PE header"
	arch=$(pe_winget) bits=$(pe_scoop)
	winget_archs="$winget_archs $arch" scoop_archs="$scoop_archs $bits"
	sha256=$(sha256sum <"$zip" | cut -d' ' -f1)
	url=$address/$name
	at=$(installer "$arch" zip)
	[ -n "$at" ] || fail "$i has no zip installer of $arch for $name"
	[ "$(echo "$at" | wc -l)" -eq 1 ] || fail "$i has more than one zip installer of $arch"
	want "$i" "Installers/$at/InstallerUrl" "$(json "$url")"
	want "$i" "Installers/$at/InstallerSha256" "$(json "$(echo "$sha256" | tr a-f A-F)")"
	[ "$(field "$at" InstallerType)" = '"zip"' ] || fail "$i: the $arch installer's InstallerType is not zip: $(field "$at" InstallerType)"
	[ "$(field "$at" NestedInstallerType)" = '"portable"' ] ||
		fail "$i: the $arch installer's NestedInstallerType is not portable: $(field "$at" NestedInstallerType)"
	[ "$(field "$at" 'NestedInstallerFiles/#')" = 1 ] ||
		fail "$i: the $arch installer has not one nested file: $(field "$at" 'NestedInstallerFiles/#')"
	[ "$(field "$at" NestedInstallerFiles/0/RelativeFilePath)" = '"greet.exe"' ] ||
		fail "$i: the $arch installer's nested file is not greet.exe: $(field "$at" NestedInstallerFiles/0/RelativeFilePath)"
	[ "$(field "$at" NestedInstallerFiles/0/PortableCommandAlias)" = '"greet"' ] ||
		fail "$i: the $arch installer's command is not greet: $(field "$at" NestedInstallerFiles/0/PortableCommandAlias)"
	want "$s" "architecture/$bits/url" "$(json "$url")"
	want "$s" "architecture/$bits/hash" "$(json "$sha256")"
	# shellcheck disable=SC2046 # the keys, a word each
	[ "$(words $(value "$s" "architecture/$bits/{}"))" = "$(words url hash)" ] ||
		fail "$s: $bits has $(value "$s" "architecture/$bits/{}"), not a url and a hash alone"
	# what both run is there, at the top of the .zip
	cmake -E tar tf "$zip" | grep -qx greet.exe || fail "$zip does not hold greet.exe, which the manifests run"
done
# Each MSI: one installer in winget's manifest, of the architecture of its greet.exe and
# its summary's platform, checked by the SHA-256 of the MSI's bytes, for a machine, known
# by the ProductCode of the MSI's Property table, upgraded by installing the newer MSI.
for msi in $msis; do
	{ command -v msiextract >/dev/null && command -v msiinfo >/dev/null; } ||
		{ echo "msitools is not installed: no MSI is read; skipped"; exit 77; }
	name=${msi##*/}
	rm -rf "$work/msi" && mkdir "$work/msi"
	msiextract -C "$work/msi" "$msi" >/dev/null || fail "msiextract cannot read $msi"
	exe=$(find "$work/msi" -name greet.exe)
	[ -n "$exe" ] || fail "$msi does not hold greet.exe"
	pe_header "$exe" || fail "$msi: its greet.exe has no PE header"
	arch=$(pe_winget)
	# the platform the MSI's summary names (its Template), which Windows Installer
	# installs it for, as winget names it: that of the greet.exe it holds
	platform=$(msiinfo suminfo "$msi" | tr -d '\r' | sed -n 's/^Template: \([^;]*\);.*/\1/p')
	case $platform in
	Intel) platform=x86 ;;
	x64) platform=x64 ;;
	Arm64) platform=arm64 ;;
	*) fail "$msi: its summary names no platform of greet's: ${platform:-none}" ;;
	esac
	[ "$platform" = "$arch" ] || fail "$msi is an MSI for $platform, of a greet.exe for $arch"
	winget_archs="$winget_archs msi:$arch"
	at=$(installer "$arch" msi)
	[ -n "$at" ] || fail "$i has no msi installer of $arch for $name"
	[ "$(echo "$at" | wc -l)" -eq 1 ] || fail "$i has more than one msi installer of $arch"
	want "$i" "Installers/$at/InstallerUrl" "$(json "$address/$name")"
	want "$i" "Installers/$at/InstallerSha256" "$(json "$(sha256sum <"$msi" | cut -d' ' -f1 | tr a-f A-F)")"
	code=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F '\t' '$1 == "ProductCode" { print $2 }')
	[ "$(field "$at" ProductCode)" = "$(json "$code")" ] ||
		fail "$i: the $arch MSI's ProductCode is $(field "$at" ProductCode), not its MSI's, $code"
	[ "$(field "$at" Scope)" = '"machine"' ] || fail "$i: the $arch MSI's Scope is not machine: $(field "$at" Scope)"
	[ "$(field "$at" UpgradeBehavior)" = '"install"' ] ||
		fail "$i: the $arch MSI's UpgradeBehavior is not install: $(field "$at" UpgradeBehavior)"
done
# shellcheck disable=SC2086 # the lists counted by their words
[ "$(value "$i" 'Installers/#')" -eq "$(echo $zips $msis | wc -w)" ] ||
	fail "$i has $(value "$i" 'Installers/#') installers for $(echo $zips | wc -w) .zips and $(echo $msis | wc -w) MSIs"
# shellcheck disable=SC2046,SC2086 # the keys and the architectures, a word each
[ "$(words $(value "$s" 'architecture/{}'))" = "$(words $scoop_archs)" ] ||
	fail "$s's architectures are $(value "$s" 'architecture/{}'), not those of the .zips:$scoop_archs"
echo "winget ($id):$winget_archs; scoop:$scoop_archs; from $address"
