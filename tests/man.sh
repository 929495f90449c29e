#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Ensures the man page renders with no warning from groff or mandoc.
set -eu
page=$1
skipped=""
if command -v groff >/dev/null; then
	out=$(groff -man -ww -z "$page" 2>&1)
	[ -z "$out" ] || { echo "$out"; exit 1; }
else
	skipped="$skipped groff"
fi
if command -v mandoc >/dev/null; then
	out=$(mandoc -Tlint -Wwarning "$page" 2>&1) || true
	[ -z "$out" ] || { echo "$out"; exit 1; }
else
	skipped="$skipped mandoc"
fi
[ -z "$skipped" ] || { echo "not installed:$skipped: skipped"; exit 77; }
