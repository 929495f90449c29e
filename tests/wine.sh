#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the Wine prefix the Windows tests run in (making it the first time),
# or stops every process of it; stopping one that is not running is no error.
# usage: wine.sh start|stop WINE WINESERVER PREFIX ARCH (win32 or win64, for a new prefix)
action=$1 wine=$2 wineserver=$3
export WINEPREFIX="$4" WINEARCH="$5" WINEDEBUG=-all
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
	echo "wine is not installed"
	exit 1
fi
case $action in
# A server that stays up keeps the prefix's own processes running between tests, so
# that each test's program starts alone: a traced one is then the only one traced.
# Those processes outlive this script, so they must not hold on to its output.
start)
	mkdir -p "${WINEPREFIX%/*}"
	log=$WINEPREFIX.start.log
	# a new prefix has no server to keep up yet: wineboot makes the prefix
	"$wineserver" -p </dev/null >/dev/null 2>"$log"
	timeout 300 "$wine" wineboot --init </dev/null >/dev/null 2>>"$log" || { cat "$log"; exit 1; }
	;;
stop) timeout 60 "$wineserver" --kill 2>/dev/null; timeout 60 "$wineserver" --wait; true ;;
esac
