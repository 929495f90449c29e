#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures the three docs (README.md, doc/packaging.md, tests/README.md) say what the
# sources and the build do:
# - the table of targets is the one cmake/list-targets.cmake makes of the rows, and
#   NEWS's newest version names the Linux targets the rows give;
# - each setting of the table of settings is one the build reads, each preset a
#   command names is one of CMakePresets.json, each path of the sources they name is
#   there, each GoogleTest case (Suite.Case) is one the tests define, each ctest case
#   (release.NAME, lint.NAME, harness.NAME) is one BUILD-DIR registers, each relative
#   link points at a file, and each by-hand command that runs a script gives it what
#   its usage line takes;
# - each file name of a release they give (greet-VERSION-...) is one the table of
#   targets and project()'s version make, the table of a release's files names every
#   one, and no doc writes the version itself where VERSION belongs;
# - the figures kept by hand (the minimum CMake, the pause, the build presets' jobs,
#   greet-quick's pause, CycloneDX's npm package) are those of the sources;
# - with BUILD-DIR's packages: the tables of the shipped programs (their size, machine,
#   and for Windows the version their header asks for and what they import) are what
#   the .tar.gz and .zip files hold, and each file made is one of the release's names.
# What needs BUILD-DIR, or a package it has not made, is skipped, with the reason.
# usage: readme.sh SOURCE-DIR [BUILD-DIR]
# shellcheck disable=SC2016,SC2013 # Markdown's backquotes, in sed's and grep's words; the docs' names, paths and links are words, which hold no blank
set -eu
src=$(cd "$1" && pwd)
build=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check.sh"
. "$here/headers.sh"
docs="README.md doc/packaging.md tests/README.md"
doc=doc/packaging.md
# a doc's table, by the start of its header line, without the header and its rule
table() { sed -n "/^$2/,/^\$/p" "$src/$1" | sed '1,2d; /^$/d'; }
# the words of the three docs in backticks, one a line
quoted() { for file in $docs; do grep -o '`[^`]*`' "$src/$file" | tr -d '`'; done; }

want=$(cmake -P "$src/cmake/list-targets.cmake" readme)
got=$(sed -n '/^| target | compiler |/,/^$/p' "$src/$doc" | sed '/^$/d')
[ "$got" = "$want" ] ||
	fail "$(printf '%s has:\n%s\nthe table of targets makes:\n%s' "$doc" "$got" "$want")"

# NEWS's newest version names every Linux target it is built for: this machine's
# (x86-64, the release's) and each row's, and no other
news=$(awk '/^[0-9]/ { n++ } n == 1' "$src/NEWS" | tr '\n' ' ' | tr -s ' ' |
	sed -n 's/.*- Built by CMake for Linux on \(.*\), each a static PIE.*/\1/p' | sed 's/ and /, /; s/, /\n/g' | LC_ALL=C sort)
want=$({ echo x86-64 && cmake -P "$src/cmake/list-targets.cmake" linux | sed 's/^linux-//; s/ .*//'; } | LC_ALL=C sort)
[ "$news" = "$want" ] ||
	fail "$(printf "NEWS's newest version is built for Linux on:\n%s\nthe table of targets makes:\n%s" "$news" "$want")"

# the table of settings: each `GREET_NAME` (GREET_<NAME>_CXX stands for many) is read
settings=$(table "$doc" '| setting | what it does |' | sed -n 's/^| \([^|]*\) |.*/\1/p' |
	grep -o '`GREET_[A-Z_]*`' | tr -d '`')
[ -n "$settings" ] || fail "$doc has no table of settings"
for name in $settings; do
	grep -q "$name" "$src/CMakeLists.txt" "$src"/cmake/*.cmake "$src"/release/*.cmake "$src"/tests/*.cmake ||
		fail "$doc: the build reads no $name"
done

# each preset that a command names
for file in $docs; do
	for preset in $(grep -o -- '--preset [a-z-]*' "$src/$file" | sed 's/.* //' | sort -u); do
		grep -q "\"name\": \"$preset\"" "$src/CMakePresets.json" ||
			fail "$file names the preset $preset, which CMakePresets.json has not"
	done
done

# each path of the sources: a word that starts with one of their folders (not one in a
# build folder, nor a placeholder's: NAME, VERSION)
paths=$(for file in $docs; do
	sed 's/[^A-Za-z0-9_./~-]\(\(tests\|release\|cmake\|doc\|bench\|test\|\.ci\)\/[A-Za-z0-9_./-]*\)/\n@\1\n/g' "$src/$file" |
		sed -n 's/^@//p' | sed 's/[.,]*$//' | grep -v 'NAME\|VERSION' | sed "s|^|$file |"
done | sort -u)
[ -n "$paths" ] || fail "the docs name no file of the sources"
while read -r file path; do
	[ -e "$src/$path" ] || fail "$file names $path, which is not there"
done <<-EOF
	$paths
EOF

# each GoogleTest case, Suite.Case (not a placeholder, SUITE.CASE), is one a test file defines
for name in $(quoted | grep -x '[A-Z][A-Za-z0-9]*\.[A-Z][A-Za-z0-9]*' | grep -vx '[A-Z]*\.[A-Z]*' | sort -u); do
	grep -q "^TEST[_A-Z]*(${name%%.*}, ${name#*.})" "$src"/tests/*.cpp ||
		fail "the docs name the case $name, which no test file defines"
done

# relative links: [text](PATH) or [text](PATH#anchor), from the folder of the doc
for file in $docs; do
	dir=$(dirname "$src/$file")
	for link in $(grep -o '](\([^)#:]*\)[)#]' "$src/$file" | sed 's/^](//; s/[)#]$//' | sort -u); do
		[ -e "$dir/$link" ] || fail "$file links to $link, which is not there"
	done
done

# the by-hand commands: each `sh tests/NAME.sh ARG...` and `bench/run ARG...` of the three
# docs is given as many arguments as its script's usage line takes, and where the line
# names the words an argument may be (a|b|c), each the doc gives is one of them
usage() { # SCRIPT: its usage line's arguments, without what follows a ": " or a " ("
	sed -n 's/^# usage: [^ ]*//p' "$src/$1" | sed 's/: .*//; s/ (.*//' | head -n 1
}
for file in $docs; do
	# in a table, a | of the command is written \|
	commands=$(grep -o '\(sh tests/[a-z-]*\.sh\|bench/run\)\([^`]*\)' "$src/$file" |
		sed 's/\\|/|/g; s/ #.*//; s/ *&&.*//; s/ *$//; s/^sh //' | sort -u)
	[ -n "$commands" ] || continue
	while read -r script args; do
		[ -f "$src/$script" ] || fail "$file runs $script, which is not there"
		grep -q '^# usage: ' "$src/$script" || fail "$file runs $script, which has no usage line"
		words=$(usage "$script")
		verdict=$(echo "$args" | awk -v usage="$words" '{
			n = split(usage, w, " "); depth = 0; least = 0; most = 0; fixed = 1
			for (i = 1; i <= n; i++) {
				word = w[i]; opens = gsub(/\[/, "", word); depth += opens
				optional = depth > 0; closes = gsub(/\]/, "", word)
				if (word ~ /\.\.\.$/) most = -1
				else if (most >= 0) most++
				if (!optional) least++
				# the i-th argument is this word while every word before it is one of its own
				if (fixed && !optional && word !~ /\.\.\.$/ && word ~ /\|/ && i <= NF) {
					split(word, may, "|"); split($i, given, "|")
					for (g in given) { ok = 0; for (m in may) if (given[g] == may[m]) ok = 1
						if (!ok) { print "gives " given[g] ", which is not one of " word; exit } }
				}
				if (optional || word ~ /\.\.\.$/) fixed = 0
				depth -= closes
			}
			if (NF < least || (most >= 0 && NF > most))
				print "gives " NF (NF == 1 ? " argument" : " arguments") ", where its usage takes " \
					least (most < 0 ? " or more" : most > least ? " to " most : "")
		}')
		[ -z "$verdict" ] || fail "$file: $script $args $verdict (usage: ${script##*/}$words)"
	done <<-EOF
		$commands
	EOF
done

# The figures kept by hand, each where a doc gives it, against the file it is of.
# figure DOC WHAT SED-OF-DOC FILE SED-OF-FILE: each figure that SED-OF-DOC prints of DOC
# is the one SED-OF-FILE prints of FILE (in the sources); DOC must give one
figure() {
	given=$(sed -n "$3" "$src/$1" | sort -u)
	actual=$(sed -n "$5" "$src/$4" | head -n 1)
	[ -n "$actual" ] || fail "$4 gives no $2 any more: tests/readme.sh reads it there"
	[ -n "$given" ] || fail "$1 no longer gives $2 ($4 says $actual)"
	for value in $given; do
		[ "$value" = "$actual" ] || fail "$1 says $2 is $value; $4 says $actual"
	done
}
figure README.md "the CMake it needs" 's/.*CMake \([0-9][0-9.]*[0-9]\) or later.*/\1/p' \
	CMakeLists.txt 's/^cmake_minimum_required(VERSION \([0-9.]*\)).*/\1/p'
figure README.md "the pause, in seconds" 's/.*pause of \([0-9][0-9]*\) seconds.*/\1/p' \
	test/main.cpp 's/^#define GREET_PAUSE_NS \([0-9]*\)000000000 .*/\1/p'
figure tests/README.md "the build presets' jobs" 's/.*build presets build with \([0-9][0-9]*\) jobs.*/\1/p' \
	CMakePresets.json 's/.*"jobs": \([0-9]*\).*/\1/p'
figure "$doc" "greet-quick's pause" 's/^| `GREET_QUICK_PAUSE_MS` |[^|]*, \([0-9][0-9]*\) ms by default.*/\1/p' \
	tests/programs.cmake 's/.*set(GREET_QUICK_PAUSE_MS \([0-9]*\) CACHE.*/\1/p'
npm='s/.*@cyclonedx\/cyclonedx-library` \([0-9][0-9.]*[0-9]\).*/\1/p'
figure tests/README.md "CycloneDX's npm package" "$npm" tests/all.sh 's/.*@cyclonedx\/cyclonedx-library@\([0-9.]*\).*/\1/p'

# The release's files, as the table of targets and project()'s version name them: what
# release/packages.cmake makes of each row (this machine's as this machine's build
# takes it), for a release, which has every tool. A line each: `file NAME` for every
# file (a folder's as FOLDER/FILE), `linux ARCHIVE` for each .tar.gz of a program,
# `windows ARCHIVE VERSION NAME` for each .zip, with the Windows its row asks for;
# `word PLACEHOLDER VALUE` for each value a doc's placeholder in a file name stands for:
# MACHINE a Linux processor, ARCH a Debian, RPM or Arch architecture, NAME a .zip's.
version=$(sed -n 's/^project(greet VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "CMakeLists.txt's project() gives no VERSION that tests/readme.sh reads"
cat >"$work/files.cmake" <<'EOF'
include(${SOURCE}/cmake/targets.cmake)
greet_this_machine(linux)
set(v ${VERSION})
set(lines "")
macro(file_of name)
  list(APPEND lines "file ${name}")
endmacro()
macro(package name) # a package, and its SBOM beside it
  file_of(${name})
  file_of(${name}.cdx.json)
endmacro()
foreach(name ${GREET_TARGETS})
  if(GREET_${name}_RUNS)
    continue()
  endif()
  set(archive greet-${v}-${GREET_${name}_ARCHIVE})
  if(GREET_${name}_SYSTEM STREQUAL Windows)
    package(${archive}.zip)
    list(GET GREET_${name}_WINDOWS 0 asks)
    list(GET GREET_${name}_WINDOWS 1 named)
    list(APPEND lines "windows ${archive}.zip ${asks} ${named}" "word NAME ${GREET_${name}_ARCHIVE}")
    if(GREET_${name}_MSI)
      package(${archive}.msi)
    endif()
    continue()
  endif()
  package(${archive}.tar.gz)
  list(APPEND lines "linux ${archive}.tar.gz")
  package(greet_${v}_${GREET_${name}_DEB}.deb)
  package(greet-${v}-1.${GREET_${name}_RPM}.rpm)
  list(APPEND lines "word MACHINE ${GREET_${name}_PROCESSOR}" "word ARCH ${GREET_${name}_DEB}"
    "word ARCH ${GREET_${name}_RPM}")
  if(GREET_${name}_PACMAN)
    package(greet-${v}-1-${GREET_${name}_PACMAN}.pkg.tar.zst)
    list(APPEND lines "word ARCH ${GREET_${name}_PACMAN}")
  endif()
endforeach()
foreach(name SHA256SUMS SHA256SUMS.minisig greet-${v}-1.src.rpm greet-${v}-Source.tar.gz
    greet-${v}-pkgbuild/PKGBUILD greet-${v}-pkgbuild/.SRCINFO greet-${v}-oci.tar
    greet-${v}-release-notes.txt greet-${v}-winget/greet.greet.yaml
    greet-${v}-winget/greet.greet.locale.en-US.yaml greet-${v}-winget/greet.greet.installer.yaml
    greet-${v}-scoop/greet.json)
  file_of(${name})
endforeach()
list(JOIN lines "\n" lines)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${lines}")
EOF
release=$(cmake -DSOURCE="$src" -DVERSION="$version" -DCMAKE_SYSTEM_PROCESSOR="$(uname -m)" -P "$work/files.cmake")
files=$(echo "$release" | sed -n 's/^file //p')

# each placeholder's values, as a sed replacement of the regular expression of any one
alternatives() {
	echo "$release" | sed -n "s/^word $1 //p" | sort -u | paste -sd '|' - |
		sed 's/[.]/\\\\&/g; s/|/\\\\|/g; s/^/\\\\(/; s/$/\\\\)/'
}
machines=$(alternatives MACHINE) archs=$(alternatives ARCH) zip_names=$(alternatives NAME)
# a file name as a doc writes it, as a basic regular expression of the names it stands
# for: VERSION the version, a placeholder (MACHINE, ARCH, NAME) one of its values, PACKAGE
# or a * any part of a name, and a folder every file in it
name_re() {
	echo "$1" | sed 's/MACHINE/@M/g; s/ARCH/@A/g; s/NAME/@N/g; s/PACKAGE/@/g; s/\*/%/g; s/\/$//' |
		sed "s/VERSION/$version/g" | sed 's/[.[\^$]/\\&/g' |
		sed "s/@M/$machines/g; s/@A/$archs/g; s/@N/$zip_names/g" |
		sed 's/@/[^\/]\\{1,\\}/g; s/%/[^\/]*/g; s/.*/^&\\(\/.*\\)\\{0,1\\}$/'
}
# Each name of a release's file that a doc gives is one of the release's.
for file in $docs; do
	for name in $(grep -o 'greet[-_]VERSION[A-Za-z0-9._/*-]*' "$src/$file" | sed 's/[.]$//' | sort -u); do
		echo "$files" | grep -q "$(name_re "$name")" ||
			fail "$file names $name, which is no file that the table of targets and project()'s version give a release"
	done
done
# The table of a release's files names each of them.
names=$(table "$doc" '| file | what it is for |' | sed -n 's/^| `\([^`]*\)` |.*/\1/p')
[ -n "$names" ] || fail "$doc has no table of a release's files"
for name in $files; do
	for pattern in $names; do
		! echo "$name" | grep -q "$(name_re "$pattern")" || continue 2
	done
	fail "$doc's table of a release's files names no $name"
done
# The version is written VERSION: where it changes, a doc would not.
at=$(echo "$version" | sed 's/\./\\./g')
for file in $docs; do
	line=$(grep -n -E "(^|[^0-9.])$at([^0-9.]|\.([^0-9]|\$)|\$)" "$src/$file" | head -n 1)
	[ -z "$line" ] || fail "$file:${line%%:*} writes the version, $version, where VERSION belongs: ${line#*:}"
done

# What the build tells: the ctest cases it registers, and its packages.
[ -n "$build" ] || { echo "skipped: no build folder given: the ctest cases the docs name, and the figures of the packages, are not checked"; exit 77; }
build=$(cd "$build" && pwd)
# each ctest case a doc names (release.NAME, lint.NAME, harness.NAME, a word in capitals
# standing for any; not a file such as release.sh) is registered
registered=$(ctest --test-dir "$build" -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$registered" ] || { echo "skipped: ctest lists no case of $build, which is no configured build: the ctest cases the docs name, and the figures of the packages, are not checked"; exit 77; }
grep -q '^GREET_RELEASE_CHECKS:BOOL=ON$' "$build/CMakeCache.txt" ||
	{ echo "skipped: $build registers no release checks (GREET_RELEASE_CHECKS, as the ci preset sets it): the ctest cases the docs name, and the figures of the packages, are not checked"; exit 77; }
for file in $docs; do
	for case in $(grep -o '\(^\|[^A-Za-z0-9_/.-]\)\(release\|lint\|harness\)\.[A-Za-z][A-Za-z0-9.-]*' "$src/$file" |
		sed 's/^[^a-z]//; s/\.*$//' | grep -v '\.\(sh\|cmake\|md\|txt\)$' | sort -u); do
		re=$(echo "$case" | awk -F. '{ for (i = 1; i <= NF; i++) printf "%s%s", (i > 1 ? "\\." : "^"), ($i ~ /^[A-Z][A-Z0-9]*$/ ? ".*" : $i); print "$" }')
		echo "$registered" | grep -q "$re" || fail "$file names the case $case, which $build does not register"
	done
done

# Each file the build made is one of the release's names.
packages=$build/packages
[ -f "$packages/SHA256SUMS" ] || { echo "skipped: no packages in $build (cmake --build BUILD --target packages): the figures of the shipped programs are not checked"; exit 77; }
for made in $(cd "$packages" && find . -type f | sed 's|^\./||' | sort); do
	echo "$files" | grep -qx "$(echo "$made" | sed 's/[.[\^$]/\\&/g')" ||
		fail "$packages holds $made, which the table of targets and project()'s version name no file of a release"
done
# The figures are of a release's build: Debian 12's toolchains on x86-64, unsigned.
[ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ] ||
	{ echo "skipped: this is no amd64 machine, whose build the figures of the shipped programs are of"; exit 77; }

# The programs a .tar.gz and a .zip ship, as the build packed them: a row of a table for
# each, in $work/linux and $work/windows, or in $work/not-made the archive that is not
# there, or whose program cannot be read here (and why, after a colon).
: >"$work/linux"
: >"$work/windows"
: >"$work/not-made"
while read -r archive; do
	[ -f "$packages/$archive" ] || { echo "$archive: not made" >>"$work/not-made"; continue; }
	tar -xzOf "$packages/$archive" --wildcards '*/bin/greet' >"$work/greet"
	elf_header "$work/greet" || fail "$archive's bin/greet is no ELF program"
	echo "| \`$archive\` | $(wc -c <"$work/greet") bytes | $elf_machine |" >>"$work/linux"
done <<-EOF
	$(echo "$release" | sed -n 's/^linux //p')
EOF
while read -r archive asks named; do
	[ -f "$packages/$archive" ] || { echo "$archive: not made" >>"$work/not-made"; continue; }
	rm -rf "$work/unpacked"
	mkdir "$work/unpacked"
	(cd "$work/unpacked" && cmake -E tar xf "$packages/$archive")
	exe=$work/unpacked/greet.exe
	[ -f "$exe" ] || fail "$archive holds no greet.exe"
	# its headers, as binutils' objdump or LLVM's reads them, whichever reads its machine
	headers=""
	for objdump in objdump llvm-objdump; do
		command -v "$objdump" >/dev/null || continue
		if headers=$("$objdump" -p "$exe" 2>/dev/null); then break; fi
		headers=""
	done
	[ -n "$headers" ] || { echo "$archive: neither objdump nor llvm-objdump reads its greet.exe" >>"$work/not-made"; continue; }
	# a signature adds to the image, whose size is then not the release's unsigned one
	security=$(echo "$headers" | awk '/Security Directory/ { print $3; exit }')
	[ "$((0x${security:-0}))" -eq 0 ] || { echo "$archive: its greet.exe is signed" >>"$work/not-made"; continue; }
	field() { echo "$headers" | awk -v name="$1" '$1 == name { print $2; exit }'; }
	os=$(field MajorOSystemVersion).$(field MinorOSystemVersion)
	subsystem=$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)
	if [ "$os" = "$subsystem" ] && [ "$os" = "$asks" ]; then
		asked="$named ($os)"
	else
		asked="system $os and subsystem $subsystem, where its row asks for $named ($asks)"
	fi
	# DLL: FUNCTION, ...; each DLL of its import table, with the functions it takes of it
	imports=$(echo "$headers" | awk '
		/DLL Name:/ { dll = $NF; order[++n] = dll; next }
		dll && /^[[:space:]]*$/ { dll = ""; next }
		dll && $(NF - 1) ~ /^[0-9]+$/ && $NF ~ /^[A-Za-z_][A-Za-z0-9_]*$/ { of[dll] = of[dll] (of[dll] ? ", " : "") $NF }
		END { for (i = 1; i <= n; i++) printf "%s%s: %s", (i > 1 ? "; " : ""), order[i], of[order[i]] }')
	echo "| \`$archive\` | $(wc -c <"$exe") bytes | $asked | $imports |" >>"$work/windows"
done <<-EOF
	$(echo "$release" | sed -n 's/^windows //p')
EOF
# compare HEADER ROWS-FILE: the doc's table that starts with HEADER has the rows the
# build gives, the version written VERSION; but for the rows of archives not made
compare() {
	made=$(sed "s/$at/VERSION/" "$2")
	kept=$(table "$doc" "$1" | while IFS= read -r row; do
		name=$(echo "$row" | sed -n 's/^| `\([^`]*\)` |.*/\1/p' | sed "s/VERSION/$version/")
		grep -q "^$name: " "$work/not-made" || echo "$row"
	done)
	[ -n "$kept$made" ] || fail "$doc has no table that starts $1"
	[ "$kept" = "$made" ] ||
		fail "$(printf '%s has:\n%s\nthe packages in %s hold:\n%s' "$doc" "$kept" "$packages" "$made")"
}
compare '| .tar.gz | bin\/greet, stripped |' "$work/linux"
compare '| .zip | greet.exe, stripped |' "$work/windows"
if [ -s "$work/not-made" ]; then
	echo "skipped, of the shipped programs: $(paste -sd ';' "$work/not-made" | sed 's/;/; /g')"
	exit 77
fi
echo "the docs say what the sources and the build in $build do"
