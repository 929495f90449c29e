#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures the docs' tables say what the build does: the table of targets in
# doc/packaging.md is the one the table of targets makes (cmake -P cmake/list-targets.cmake
# readme), and NEWS's newest version names its Linux targets; every setting of its table of settings is one the build reads; every path of
# the layout in tests/README.md, and every script and release check the table of release
# checks runs, is there; every relative link of README.md, doc/packaging.md and
# tests/README.md points at a file that is; and every by-hand command of theirs that
# runs a script gives it what its usage line takes.
# usage: readme.sh SOURCE-DIR
set -eu
src=$1
doc=doc/packaging.md
fail() {
	printf '%s\n' "$*"
	exit 1
}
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
# shellcheck disable=SC2016 # Markdown's backquotes
settings=$(sed -n '/^| setting | what it does |/,/^$/p' "$src/$doc" | sed -n 's/^| \([^|]*\) |.*/\1/p' |
	grep -o '`GREET_[A-Z_]*`' | tr -d '`')
[ -n "$settings" ] || fail "$doc has no table of settings"
for name in $settings; do
	grep -q "$name" "$src/CMakeLists.txt" "$src"/cmake/*.cmake "$src"/release/*.cmake || fail "$doc: the build reads no $name"
done

# the layout: each path in its first column
# shellcheck disable=SC2016 # Markdown's backquotes
paths=$(sed -n '/^| folder | what it holds |/,/^$/p' "$src/tests/README.md" |
	sed -n 's/^| `\([^`]*\)` |.*/\1/p')
[ -n "$paths" ] || fail "tests/README.md has no layout"
for path in $paths; do
	[ -e "$src/$path" ] || fail "tests/README.md: the layout names $path, which is not there"
done

# the release checks: each script they run, and each check by name
rows=$(sed -n '/^| what | by hand |/,/^$/p' "$src/tests/README.md")
for script in $(echo "$rows" | grep -o 'sh tests/[a-z-]*\.sh' | sed 's/^sh //' | sort -u); do
	[ -f "$src/$script" ] || fail "tests/README.md: the release checks run $script, which is not there"
done
for check in $(echo "$rows" | grep -o '\-R release\.[a-z]*' | sed 's/^-R //' | sort -u); do
	grep -q "NAME $check " "$src/tests/CMakeLists.txt" ||
		fail "tests/README.md: no release check is registered as $check"
done

# relative links: [text](PATH) or [text](PATH#anchor), from the folder of the doc
for file in README.md doc/packaging.md tests/README.md; do
	dir=$(dirname "$src/$file")
	# shellcheck disable=SC2013 # a link is a word: Markdown's link targets hold no blank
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
for file in README.md doc/packaging.md tests/README.md; do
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
