#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures a release is signed as its settings say, in clones of the tree as it stands
# (snapshot.sh), with a throw-away
# minisign key and a throw-away code-signing certificate: SHA256SUMS.minisig verifies
# with the public key and names the version in its trusted comment; every greet.exe in
# every .zip, and every MSI, carries an Authenticode signature that verifies against the
# certificate;
# a changed byte fails both; a second clean build, elsewhere and later, signs to the
# same bytes; and without the settings the same build folder makes neither signature.
# usage: signatures.sh SOURCE-DIR
set -eu
src=$1
for tool in minisign:minisign osslsigncode:osslsigncode openssl:openssl; do
	command -v "${tool%%:*}" >/dev/null || { echo "${tool#*:} is not installed: skipped"; exit 77; }
done
# the work folder, which goes however the check ends, and what it stops with it
. "$(dirname "$0")/check.sh"
. "$(dirname "$0")/snapshot.sh"
snapshot "$src" "$work/tree" || exit $?
fail() { echo "$*"; exit 1; }
quiet() { "$@" >"$work/log" 2>&1 || { cat "$work/log"; return 1; }; }
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
version=$(sed -n 's/^project(greet VERSION \([0-9.]*\) .*/\1/p' "$work/tree/CMakeLists.txt")

# The keys: minisign's without a password, and a self-signed certificate for code
# signing, which is also the one authority that verification trusts.
keys=$work/keys
mkdir "$keys"
quiet minisign -G -W -p "$keys/greet.pub" -s "$keys/greet.key"
quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=greet throw-away" \
	-addext extendedKeyUsage=codeSigning -keyout "$keys/code.key" -out "$keys/code.pem"
signed="-DGREET_SIGNING_KEY=$keys/greet.key -DGREET_AUTHENTICODE_CERTIFICATE=$keys/code.pem
	-DGREET_AUTHENTICODE_KEY=$keys/code.key"
build() { # FOLDER SETTINGS...
	dir=$1
	shift
	[ -d "$dir" ] || git -c advice.detachedHead=false clone -q "$work/tree" "$dir"
	quiet cmake -S "$dir" -B "$dir/out" -DBUILD_TESTING=OFF -DGREET_BUILD_TARGETS=all "$@"
	if grep -q "no packages are made" "$work/log"; then
		echo "packages are made of the musl build only, and this one is not: skipped"
		exit 77
	fi
	quiet cmake --build "$dir/out" --target packages || fail "packages failed: $*"
}
# shellcheck disable=SC2086 # the settings are words
build "$work/one" $signed
p=$work/one/out/packages

sig=$p/SHA256SUMS.minisig
[ -f "$sig" ] || fail "no SHA256SUMS.minisig: $(ls "$p")"
comment=$(minisign -V -Q -p "$keys/greet.pub" -m "$p/SHA256SUMS" -x "$sig") ||
	fail "SHA256SUMS.minisig does not verify: $comment"
[ "$comment" = "greet $version SHA256SUMS" ] || fail "the trusted comment is \"$comment\""
(cd "$p" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"
# One changed byte, a digit of the first sum, fails it.
sed '1s/^./x/' "$p/SHA256SUMS" >"$work/SHA256SUMS"
! minisign -V -q -p "$keys/greet.pub" -m "$work/SHA256SUMS" -x "$sig" >/dev/null 2>&1 ||
	fail "SHA256SUMS with a changed byte still verifies"

# The Windows README of a .zip says whether its greet.exe is signed, in lines that end
# in CR LF as all its others.
readme() { # ZIP SENTENCE
	(cd "$work/$1" && rm -f README.txt && cmake -E tar xf "$p/$1" README.txt)
	grep -q "^$2" "$work/$1/README.txt" || fail "$1: README.txt does not say \"$2\""
	! grep -qv "$(printf '\r')\$" "$work/$1/README.txt" ||
		fail "$1: README.txt has lines without CR LF: $(grep -nv "$(printf '\r')\$" "$work/$1/README.txt")"
}
# Every greet.exe shipped, signed; and one of its bytes changed is found out.
zips=$({ cd "$p" && ls greet-*.zip 2>/dev/null; } || true)
[ -n "$zips" ] || echo "no Windows target is built here: no greet.exe is checked"
for zip in $zips; do
	mkdir "$work/$zip" && (cd "$work/$zip" && cmake -E tar xf "$p/$zip")
	exe=$work/$zip/greet.exe
	osslsigncode verify -CAfile "$keys/code.pem" -in "$exe" >"$work/verify" 2>&1 ||
		fail "$zip: greet.exe's signature does not verify: $(cat "$work/verify")"
	readme "$zip" "greet.exe is signed with Authenticode"
	# a byte of the DOS stub's message, which the signed digest covers as it does the code
	cp "$exe" "$work/changed.exe"
	printf X | dd of="$work/changed.exe" bs=1 seek=78 conv=notrunc 2>/dev/null
	! cmp -s "$exe" "$work/changed.exe" || fail "$zip: greet.exe has no DOS stub message"
	! osslsigncode verify -CAfile "$keys/code.pem" -in "$work/changed.exe" >/dev/null 2>&1 ||
		fail "$zip: greet.exe with a changed byte still verifies"
done
# Each MSI is signed by the same certificate.
msis=$({ cd "$p" && ls greet-*.msi 2>/dev/null; } || true)
for msi in $msis; do
	osslsigncode verify -CAfile "$keys/code.pem" -in "$p/$msi" >"$work/verify" 2>&1 ||
		fail "$msi's signature does not verify: $(cat "$work/verify")"
done

# Both schemes sign deterministically, at the sources' time: the same bytes again. This
# build is given its signing programs, which it must run rather than what PATH finds.
for tool in minisign osslsigncode; do
	printf '#!/bin/sh\necho >>"%s"\nexec "%s" "$@"\n' "$work/ran.$tool" "$(command -v "$tool")" >"$work/$tool"
	chmod +x "$work/$tool"
done
sleep 1
# shellcheck disable=SC2086 # $signed is the signing settings, as separate words
TZ=JST-9 build "$work/second/elsewhere" $signed "-DGREET_MINISIGN=$work/minisign" \
	"-DGREET_OSSLSIGNCODE=$work/osslsigncode"
[ -f "$work/ran.minisign" ] || fail "the build did not run the minisign it was given"
[ -n "$zips" ] && [ ! -f "$work/ran.osslsigncode" ] && fail "the build did not run the osslsigncode it was given"
for f in SHA256SUMS SHA256SUMS.minisig $zips $msis; do
	cmp -s "$p/$f" "$work/second/elsewhere/out/packages/$f" || fail "$f differs between two clean builds"
done

# A new certificate where the old one was signs every greet.exe anew.
cp "$keys/code.pem" "$keys/old.pem"
quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=greet throw-away, renewed" \
	-addext extendedKeyUsage=codeSigning -keyout "$keys/code.key" -out "$keys/code.pem"
# shellcheck disable=SC2086 # $signed is the signing settings, as separate words
build "$work/one" $signed
unsigned() { # CERTIFICATE WHY: every shipped greet.exe fails verification against it
	for zip in $zips; do
		(cd "$work/$zip" && rm greet.exe && cmake -E tar xf "$p/$zip" greet.exe)
		! osslsigncode verify -CAfile "$1" -in "$work/$zip/greet.exe" >/dev/null 2>&1 ||
			fail "$zip: greet.exe $2"
	done
}
unsigned "$keys/old.pem" "is still signed by the old certificate"
# and the new SHA256SUMS, which lists the new .zip files, is signed anew
minisign -V -q -p "$keys/greet.pub" -m "$p/SHA256SUMS" -x "$sig" >/dev/null 2>&1 ||
	fail "SHA256SUMS.minisig is not of the new SHA256SUMS"

# A certificate without its key signs nothing: configure refuses, rather than ship an
# unsigned greet.exe from a build that was asked to sign it.
! cmake -S "$work/one" -B "$work/one/out" -DGREET_AUTHENTICODE_KEY= >"$work/log" 2>&1 ||
	fail "a certificate without a key was taken: $(cat "$work/log")"
grep -q "GREET_AUTHENTICODE_KEY" "$work/log" || fail "configure did not say why: $(cat "$work/log")"

# The settings cleared, the key first (SHA256SUMS is the same): no signature is left,
# and greet.exe is linked unsigned again.
build "$work/one" -DGREET_SIGNING_KEY= "-DGREET_AUTHENTICODE_KEY=$keys/code.key"
[ ! -e "$sig" ] || fail "SHA256SUMS.minisig is left without a key"
build "$work/one" -DGREET_AUTHENTICODE_CERTIFICATE= -DGREET_AUTHENTICODE_KEY=
unsigned "$keys/code.pem" "is still signed without a certificate"
for zip in $zips; do readme "$zip" "greet.exe is not signed"; done
# shellcheck disable=SC2086 # the .zips counted by their words
echo "signed: SHA256SUMS and greet.exe in $(echo $zips | wc -w) .zip files"
