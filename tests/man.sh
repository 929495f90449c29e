#!/bin/sh
# Ensures the man page renders with no warning from groff or mandoc.
set -eu
page=$1
out=$(groff -man -ww -z "$page" 2>&1)
[ -z "$out" ] || { echo "$out"; exit 1; }
if command -v mandoc >/dev/null; then
	out=$(mandoc -Tlint -Wwarning "$page" 2>&1) || true
	[ -z "$out" ] || { echo "$out"; exit 1; }
fi
