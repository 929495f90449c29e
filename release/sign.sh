#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Signs what a release's user checks, as the build asks where it is given keys:
#   sign.sh sums KEY FILE VERSION        FILE.minisig, minisign's signature of FILE
#                                        (SHA256SUMS) by the secret key KEY
#   sign.sh exe SOURCE CERT KEY FILE     FILE, a Windows image or MSI, Authenticode-signed in
#                                        place by the PEM certificate CERT and its key KEY
# Both signatures are deterministic (Ed25519; RSA with PKCS #1 v1.5) and say no time but
# the sources' (epoch.sh), so the same commit and keys give the same bytes. MINISIGN and
# OSSLSIGNCODE name the programs the build found. A minisign key with a password has it
# asked for on standard input, a certificate's key on the terminal, once for each image;
# nothing secret is passed in an argument.
set -eu
umask 022
case ${1:-} in
sums)
	key=$2 file=$3 version=$4
	rm -f "$file.minisig"
	# The trusted comment is signed too: it names what was signed, and replaces
	# minisign's default one, which holds the time of signing.
	"${MINISIGN:-minisign}" -S -s "$key" -x "$file.minisig.new" -m "$file" \
		-c "signature of greet $version's ${file##*/}" \
		-t "greet $version ${file##*/}"
	mv "$file.minisig.new" "$file.minisig"
	;;
exe)
	source=$2 cert=$3 key=$4 file=$5
	# No time-stamping authority: that asks a server on the network, which a build must
	# not. The signing time is then the sources'.
	"${OSSLSIGNCODE:-osslsigncode}" sign -certs "$cert" -key "$key" -h sha256 -n greet \
		-time "$(sh "$source/cmake/epoch.sh" "$source")" -in "$file" -out "$file.signed" >/dev/null
	mv "$file.signed" "$file"
	;;
*)
	echo "usage: sign.sh sums KEY FILE VERSION | exe SOURCE CERT KEY FILE; the build runs it" >&2
	exit 2
	;;
esac
