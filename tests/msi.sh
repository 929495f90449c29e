#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures an MSI of the release does what a Windows user and an administrator expect of
# it, under Wine's msiexec, each case in a Wine prefix of its own, made for it in SCRATCH
# and stopped and removed at its end, whatever the verdict:
#   install    msiexec /i MSI /qn puts the .zip's files, greet.exe with the release's
#              bytes, into greet's folder in Program Files, that folder on the system
#              PATH, where `cmd /c greet` in a new process finds greet and prints the
#              line, and the uninstall entry in the registry, with the version
#   upgrade    over an MSI of a lower version (made here of the .zip's files, with a
#              greet.exe one byte longer), it leaves one entry, of its version, the new
#              greet.exe, and greet's folder on PATH once
#   downgrade  that lower version's MSI is refused over it, which stays as it was
#   uninstall  installed and removed again (msiexec /x MSI /qn), it leaves what the MSI's
#              tables say it writes (its files and folders, its registry's keys and
#              values, PATH) and its uninstall entry as they were, whatever Wine itself
#              changes in the prefix meanwhile
#   tables     (no Wine) the MSI's tables, as msiinfo reads them, install the .zip's files
#              into greet's folder under PROGRAMFILES, with greet's folder on PATH, of
#              the version and the platform, with an UpgradeCode its lower version
#              shares and a ProductCode it does not; and the MSI made again of the same
#              files is the same bytes
# usage: msi.sh CASE SCRATCH MSI ZIP PLATFORM PROGRAMFILES FACTS EPOCH-FILE
#          [WINE WINESERVER WINEARCH]
# (PLATFORM and PROGRAMFILES as its row names them; FACTS, the build's msi-facts.cmake;
# EPOCH-FILE, the build's source-epoch; WINE and its server run the prefix, of WINEARCH)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
case=$1 scratch=$2 msi=$3 zip=$4 platform=$5 programfiles=$6 facts=$7 epoch=$8
shift 8
. "$here/check.sh"
. "$here/first-line.sh"
version=${msi##*/greet-} version=${version%%-*}
for tool in msiinfo msiextract; do
	command -v $tool >/dev/null || { echo "$tool (msitools) is not installed; skipped"; exit 77; }
done
[ -f "$msi" ] || fail "no $msi: make the packages first (cmake --build BUILD --target packages)"

# The .zip's files, and the MSI of VERSION made of them by msi.cmake, as the build makes
# it: with greet.exe one byte longer where asked (longer).
files=$work/files
mkdir -p "$files"
(cd "$files" && cmake -E tar xf "$zip")
make_msi() { # VERSION OUT [longer]
	rm -rf "$work/staged" && cp -r "$files" "$work/staged"
	[ -z "${3:-}" ] || printf '\0' >>"$work/staged/greet.exe"
	SOURCE_DATE_EPOCH=$(cat "$epoch") quiet cmake -DFACTS="$facts" -DSTAGED="$work/staged" -DMSI="$2" \
		-DVERSION="$1" -DPLATFORM="$platform" -DPROGRAMFILES="$programfiles" -DWORK="$work" \
		-P "$here/../release/msi.cmake" || fail "msi.cmake cannot make an MSI of version $1"
}
# A version below this one: its last part that is not 0 one less, the parts after it 0.
lower=$(echo "$version" | awk -F. '{ for (i = NF; i > 0 && $i == 0; i--); if (i == 0) exit 1
	$i--; for (j = i + 1; j <= NF; j++) $j = 0; OFS = "."; $1 = $1; print }') ||
	fail "no version is lower than $version"
property() { # MSI NAME
	msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v n="$2" '$1 == n { print $2 }'
}
rows() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4 | LC_ALL=C sort; } # MSI TABLE
# shellcheck disable=SC1003 # a Windows folder, its backslashes as they are
folder_entry='C:\Program Files\greet\'

if [ "$case" = tables ]; then
	want() { # WHAT GOT WANT
		[ "$2" = "$3" ] || fail "$(printf '%s: %s is\n%s\nnot\n%s' "${msi##*/}" "$1" "$2" "$3")"
	}
	tab=$(printf '\t')
	template=$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')
	want "the summary's platform" "$template" "$platform;1033"
	want ProductVersion "$(property "$msi" ProductVersion)" "$version"
	want ALLUSERS "$(property "$msi" ALLUSERS)" 1
	# each of the .zip's files, and nothing else, a component of its own in greet's folder
	# under PROGRAMFILES, 64-bit (256) in a 64-bit MSI
	bits=0
	[ "$programfiles" != ProgramFiles64Folder ] || bits=256
	want "its files (File: name, size)" "$(rows "$msi" File | cut -f1,3,4)" \
		"$(cd "$files" && for f in *; do printf '%s\t%s\t%s\n' "$f" "$f" "$(wc -c <"$f")"; done | LC_ALL=C sort)"
	want "its components (Component: name, folder, attributes, key)" "$(rows "$msi" Component | cut -f1,3-)" \
		"$(cd "$files" && for f in *; do printf '%s\tINSTALLDIR\t%s\t\t%s\n' "$f" "$bits" "$f"; done | LC_ALL=C sort)"
	rows "$msi" Component | cut -f2 | grep -qvxE '\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}' &&
		fail "${msi##*/}: a component's GUID is not one in upper case and braces: $(rows "$msi" Component | cut -f2)"
	want "its folders (Directory)" "$(rows "$msi" Directory)" "$(printf '%s\n' \
		"INSTALLDIR$tab$programfiles${tab}greet" "$programfiles${tab}TARGETDIR$tab." "TARGETDIR$tab${tab}SourceDir" |
		LC_ALL=C sort)"
	want "its environment (Environment)" "$(rows "$msi" Environment)" \
		"PATH$tab=-*PATH${tab}[INSTALLDIR];[~]${tab}greet.exe"
	for action in WriteEnvironmentStrings RemoveEnvironmentStrings; do
		rows "$msi" InstallExecuteSequence | cut -f1 | grep -qx "$action" ||
			fail "${msi##*/}: InstallExecuteSequence has no $action"
	done
	# the lower version upgrades from the same UpgradeCode, under a ProductCode of its own
	make_msi "$lower" "$work/lower.msi"
	want "the UpgradeCode of $lower's MSI" "$(property "$work/lower.msi" UpgradeCode)" "$(property "$msi" UpgradeCode)"
	[ "$(property "$work/lower.msi" ProductCode)" != "$(property "$msi" ProductCode)" ] ||
		fail "${msi##*/}: version $lower's MSI has its ProductCode, $(property "$msi" ProductCode)"
	if msiinfo streams "$msi" | grep -q DigitalSignature; then
		skip "${msi##*/} is signed, which only its key makes again: it is not made again"
	else
		make_msi "$version" "$work/again.msi"
		cmp -s "$work/again.msi" "$msi" ||
			fail "${msi##*/} made again of the same files, at the same time, is other bytes: $(cmp "$work/again.msi" "$msi" || true)"
	fi
	[ -z "$skipped" ] || { echo "skipped:$skipped"; exit 77; }
	exit
fi

# A Wine prefix of the case's own, stopped, with every process of it, and removed at
# its end. Each program it runs has its output in the log, which a failure shows.
[ $# -eq 3 ] || fail "usage: msi.sh $case SCRATCH MSI ZIP PLATFORM PROGRAMFILES FACTS EPOCH-FILE WINE WINESERVER WINEARCH"
wine=$1 wineserver=$2
export WINEPREFIX="$scratch/prefix" WINEARCH="$3" WINEDEBUG=-all
rm -rf "$scratch"
mkdir -p "$WINEPREFIX"
log=$scratch/wine.log
. "$here/wine-server.sh"
trap 'status=$?; set +e; timeout 60 "$wineserver" -k 2>/dev/null; timeout 60 "$wineserver" -w 2>/dev/null
	wine_server_gone "$WINEPREFIX" || status=1; rm -rf "$scratch" "$work"; exit $status' EXIT
fail() { printf '%s\n' "$*"; [ ! -s "$log" ] || { echo "Wine said:"; tail -n 20 "$log"; }; exit 1; }
# the server first, kept up until the end (tests/wine.sh says why), then the prefix
"$wineserver" -p </dev/null >/dev/null 2>>"$log" || fail "no server for $WINEPREFIX"
timeout 300 "$wine" wineboot --init </dev/null >/dev/null 2>>"$log" || fail "wineboot cannot make $WINEPREFIX"
w() { timeout 120 "$wine" "$@" </dev/null 2>>"$log"; }
# shellcheck disable=SC1003 # tr's one backslash
winpath() { printf 'Z:%s' "$1" | tr / '\\'; } # where Wine's Z: is /
# The MSIs are read from the scratch folder, which a Wine of another root sees too.
cp "$msi" "$scratch/greet.msi"
msiexec() { # i|x MSI: msiexec's exit code, as a Unix exit status (1603 is 67, 1638 102)
	w msiexec "/$1" "$(winpath "$2")" /qn >/dev/null && echo 0 || echo $?
}
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
value() { # KEY NAME: its data, or nothing
	w reg query "$1" /v "$2" | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
system_path() { value "$environment" PATH; }
# the uninstall entries named greet
entries() { w reg query "$uninstall" /s | tr -d '\r' | grep -cx ' *DisplayName *REG_SZ *greet' || true; }
installed=$WINEPREFIX/drive_c/Program\ Files/greet
holds() { # FOLDER: greet's folder holds the .zip's files, or the lower MSI's
	for f in "$files"/*; do
		[ -f "$installed/${f##*/}" ] || fail "no ${f##*/} in $installed; greet's folders: $(cd "$WINEPREFIX" && find drive_c -type d -name greet)"
	done
	[ "$(ls "$installed")" = "$(ls "$files")" ] || fail "$installed holds $(ls "$installed"), not $(ls "$files")"
	cmp -s "$installed/greet.exe" "$1/greet.exe" || fail "the installed greet.exe is not that of ${1##*/}"
}
code=$(property "$msi" ProductCode)
installs() { # the release's MSI installs
	rc=$(msiexec i "$scratch/greet.msi")
	[ "$rc" = 0 ] || fail "msiexec /i ${msi##*/} /qn ended with $rc"
}
one_entry() {
	[ "$(entries)" = 1 ] || fail "$(entries) uninstall entries named greet, not one: $(w reg query "$uninstall" /s /f greet)"
	[ "$(value "$uninstall\\$code" DisplayVersion)" = "$version" ] ||
		fail "the uninstall entry of $code holds version $(value "$uninstall\\$code" DisplayVersion), not $version"
}
on_path() { # how often greet's folder is an entry of the system PATH
	system_path | tr ';' '\n' | grep -cxF "$folder_entry" || true
}

case $case in
install)
	installs
	holds "$files"
	for f in "$files"/*; do cmp -s "$f" "$installed/${f##*/}" || fail "the installed ${f##*/} is not the .zip's"; done
	[ "$(on_path)" = 1 ] || fail "the system PATH does not hold $folder_entry once: $(system_path)"
	first_line "$wine" cmd /c greet >"$scratch/line" 2>>"$log"
	printf 'Hello......\n' | cmp -s - "$scratch/line" ||
		fail "cmd /c greet printed $(od -An -c "$scratch/line"), not the line"
	one_entry
	[ "$(value "$uninstall\\$code" DisplayName)" = greet ] || fail "the uninstall entry of $code is not named greet"
	[ "$(value "$uninstall\\$code" Publisher)" = "$(property "$msi" Manufacturer)" ] ||
		fail "the uninstall entry of $code names the publisher $(value "$uninstall\\$code" Publisher)"
	;;
upgrade | downgrade)
	make_msi "$lower" "$scratch/lower.msi" longer
	[ "$case" = downgrade ] || {
		rc=$(msiexec i "$scratch/lower.msi")
		[ "$rc" = 0 ] || fail "msiexec /i of version $lower's MSI ended with $rc"
		holds "$work/staged"
	}
	installs
	[ "$case" = upgrade ] || {
		rc=$(msiexec i "$scratch/lower.msi")
		[ "$rc" != 0 ] || fail "version $lower's MSI installed over $version's"
	}
	one_entry
	holds "$files"
	[ "$(on_path)" = 1 ] || fail "the system PATH does not hold $folder_entry once: $(system_path)"
	;;
uninstall)
	# What the MSI writes, as its tables say, and nothing else of the prefix, where Wine
	# changes what it likes meanwhile (the values of the hardware it finds, its services'
	# own keys): each file of the File table, in its component's folder of the Directory
	# table, with its checksum, and each of those folders; each key and value of the
	# Registry table; each variable of the Environment table (PATH), where its name says
	# (* is the system's); and the uninstall entry of the MSI's ProductCode. Before and
	# after an install and a removal, each is as it was.
	rows "$msi" Directory | awk -F '\t' '
		{ parent[$1] = $2; split($3, d, ":"); n = split(d[1], name, "|"); dir[$1] = name[n] }
		function path(id) {
			if (id == "TARGETDIR") return "drive_c"
			if (id == "ProgramFilesFolder" || id == "ProgramFiles64Folder") return "drive_c/Program Files"
			if (!(id in parent) || parent[id] == "") return "?" id
			return dir[id] == "." ? path(parent[id]) : path(parent[id]) "/" dir[id]
		}
		END { for (id in parent) print id "\t" path(id) }' >"$work/folders"
	unknown=$(grep -F "$(printf '\t')?" "$work/folders" | cut -f1) || true
	[ -z "$unknown" ] || fail "${msi##*/} installs under a folder this check does not place: $unknown"
	rows "$msi" Component | cut -f1,3 >"$work/components"
	rows "$msi" File | awk -F '\t' -v OFS='\t' 'FILENAME == ARGV[1] { at[$1] = $2; next }
		FILENAME == ARGV[2] { folder[$1] = $2; next }
		{ n = split($3, name, "|"); print folder[at[$2]] "/" name[n] }' \
		"$work/components" "$work/folders" - >"$work/written"
	[ -s "$work/written" ] || fail "${msi##*/}'s File table names no file"
	cut -f2 "$work/folders" | grep -v '^drive_c\(/Program Files\)\?$' >>"$work/written" || true
	rows "$msi" Registry | awk -F '\t' -v OFS='\t' '
		{ root = $2 == 0 ? "HKCR" : $2 == 1 ? "HKCU" : $2 == 2 ? "HKLM" : $2 == 3 ? "HKU" : "HKLM"
		  print root "\\" $3, ($4 ~ /^[-+*]$/ ? "" : $4) }' >"$work/registry"
	printf '%s\t\n' "$uninstall\\$code" >>"$work/registry"
	rows "$msi" Environment | cut -f2 >"$work/variables"
	state() { # FILE
		while IFS= read -r f; do
			if [ -f "$WINEPREFIX/$f" ]; then
				echo "$f $(sha256sum <"$WINEPREFIX/$f" | cut -d' ' -f1)"
			elif [ -d "$WINEPREFIX/$f" ]; then
				echo "$f/"
			else
				echo "$f none"
			fi
		done <"$work/written" >"$1"
		{
			while IFS="$(printf '\t')" read -r key name; do
				if [ -n "$name" ]; then
					echo "$key $name: $(value "$key" "$name")"
				else
					echo "$key: $(w reg query "$key" | tr -d '\r' | LC_ALL=C sort | tr '\n' ' ')"
				fi
			done <"$work/registry"
			while IFS= read -r variable; do
				name=$(echo "$variable" | sed 's/^[-=+!*]*//')
				case $variable in
				*'*'*) echo "system $name: $(value "$environment" "$name")" ;;
				*) echo "user $name: $(value 'HKCU\Environment' "$name")" ;;
				esac
			done <"$work/variables"
			echo "uninstall entries named greet: $(entries)"
		} >>"$1"
	}
	state "$scratch/before"
	installs
	holds "$files"
	rc=$(msiexec x "$scratch/greet.msi")
	[ "$rc" = 0 ] || fail "msiexec /x ${msi##*/} /qn ended with $rc"
	state "$scratch/after"
	left=$(diff "$scratch/before" "$scratch/after" | grep '^[<>]' || true)
	[ -z "$left" ] || fail "$(printf 'installed and removed, %s left what it wrote changed (<: before, >: after):\n%s' "${msi##*/}" "$left")"
	;;
*) fail "usage: msi.sh install|upgrade|downgrade|uninstall|tables ..." ;;
esac
