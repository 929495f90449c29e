#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures the project's code passes one static check: format, tidy, cppcheck, reuse
# (every file's copyright and license, in its header or in .reuse/dep5) or shellcheck
# (every shell script, as .shellcheckrc has it read).
# usage: lint.sh format|tidy|cppcheck|reuse|shellcheck SOURCE-DIR BUILD-DIR [QUICK-PAUSE-MS]: the pause
# of the test-only greet-quick, which cppcheck reads the tests with; by default the
# build's own
set -eu
check=$1 src=$2 build=$3 quick_ms=${4:-}
cd "$src"
files=$(find test tests bench -name '*.cpp' -o -name '*.h' -o -name '*.c' | sort)
need() { command -v "$1" >/dev/null || { echo "$1 is not installed: skipped"; exit 77; }; }
# The files of the sources: of the files git lists, not yet added ones among them, or
# in an unpacked source archive those its list names.
sources() {
	if [ -e .git ]; then
		git ls-files --cached --others --exclude-standard
	elif [ -f cmake/source-files ]; then
		cat cmake/source-files
	else
		echo "$src is neither a git clone nor an unpacked source archive: which are its files is not known" >&2
		exit 1
	fi
}
case $check in
format)
	need clang-format
	# shellcheck disable=SC2086 # the sources, a path a line, none with a blank
	clang-format --dry-run --Werror $files ;;
tidy)
	need clang-tidy
	# Linux and the tests as built; the Windows side of the program, and the Windows
	# test driver and KERNEL32's stand-in, as mingw-w64 sees them.
	sources=test/main.cpp skipped=""
	if grep -q '/tests/behaviour\.cpp"' "$build/compile_commands.json"; then
		for source in tests/*.cpp; do
			case $source in tests/driver.cpp | tests/stand-in.cpp) ;; *) sources="$sources $source" ;; esac
		done
	else
		skipped="$skipped; the tests were not built (no GoogleTest): they are not checked"
	fi
	echo "$sources" | xargs -n 1 -P 8 clang-tidy --quiet -p "$build"
	if [ -f "$build/windows/compile_commands.json" ]; then
		# the Windows side of the program as its own build compiles it
		clang-tidy --quiet -p "$build/windows" test/main.cpp
		# the driver with the cross compiler's own include folders, the C++ library's
		# then Windows', which clang does not find by itself, for that build's target
		cxx=$(sed -n 's/^GREET_CXX:[A-Z]*=//p' "$build/windows/CMakeCache.txt")
		triple=$(sed -n 's/^GREET_TRIPLE:[A-Z]*=//p' "$build/windows/CMakeCache.txt")
		mingw=$("$cxx" -E -v -x c++ /dev/null 2>&1 >/dev/null |
			sed -n '/^#include <\.\.\.>/,/^End/s/^ \(.*\)/-isystem \1/p')
		for source in tests/driver.cpp tests/stand-in.cpp; do
			# shellcheck disable=SC2086 # the include folders' options, a word each
			clang-tidy --quiet "$source" -- -std=c++17 --target="$triple" -nostdinc $mingw
		done
	fi # else no Windows target is built: GREET_WINDOWS is OFF, or a placeholder says why
	[ -z "$skipped" ] || { echo "skipped: ${skipped#; }"; exit 77; } ;;
cppcheck)
	need cppcheck
	if [ -z "$quick_ms" ] && [ -f "$build/CMakeCache.txt" ]; then
		quick_ms=$(sed -n 's/^GREET_QUICK_PAUSE_MS:[A-Z]*=//p' "$build/CMakeCache.txt")
	fi
	[ -n "$quick_ms" ] || { echo "no QUICK-PAUSE-MS given, and $build is no configured build to take it from"; exit 1; }
	# useStlAlgorithm: a plain loop reads better here; the tests' parameter structs are
	# read through GoogleTest's macros, which cppcheck does not follow.
	cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++20 \
		--enable=warning,style,performance,portability --library=googletest,posix,gnu \
		--suppress=useStlAlgorithm --suppress=unusedStructMember:tests/behaviour.cpp \
		--suppress=unusedStructMember:tests/stand-in-cases.cpp \
		-DGREET_QUICK_PAUSE_MS="$quick_ms" -I tests test/main.cpp tests/*.cpp
	cppcheck --quiet --error-exitcode=1 --enable=warning,style,performance,portability bench/*.c
	cppcheck --quiet --error-exitcode=1 --std=c++17 \
		--enable=warning,style,performance,portability -D_WIN32 test/main.cpp ;;
reuse)
	need reuse
	if [ -e .git ]; then
		reuse lint
	else
		# reuse reads .gitignore only through git: without it, a build folder inside
		# the sources would be linted too, so the sources alone are, in a copy
		listed=$(sources) || exit 1
		copy=$(mktemp -d)
		trap 'rm -rf "$copy"' EXIT
		echo "$listed" | tr '\n' '\0' | tar --null --no-recursion -T - -cf - | tar -C "$copy" -xf -
		reuse --root "$copy" lint
	fi ;;
shellcheck)
	need shellcheck
	# Every script of the tree, by its name or its first line, so that a new one is
	# checked too.
	listed=$(sources) || exit 1
	scripts=$(echo "$listed" | while IFS= read -r file; do
		if [ ! -f "$file" ]; then
			continue
		elif [ "${file%.sh}" != "$file" ] ||
			head -n 1 "$file" | grep -Eq '^#! *[^ ]*/(env +)?(ba|da|k)?sh( |$)'; then
			echo "$file"
		fi
	done)
	[ -n "$scripts" ] || { echo "no shell script found in $src"; exit 1; }
	echo "$scripts" | tr '\n' '\0' | xargs -0 shellcheck
	echo "shellcheck: $(echo "$scripts" | wc -l) scripts, no finding" ;;
*)
	echo "lint.sh: no check $check: format, tidy, cppcheck, reuse or shellcheck"
	exit 2 ;;
esac
