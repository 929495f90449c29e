#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Starts the Wine prefix the Windows tests run in (making it the first time),
# or stops every process of it, and the server's folder goes; stopping one that is not
# running is no error.
# usage: wine.sh start|stop WINE WINESERVER PREFIX ARCH (win32 or win64, for a new prefix)
action=$1 wine=$2 wineserver=$3
export WINEPREFIX="$4" WINEARCH="$5" WINEDEBUG=-all
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
	echo "wine is not installed"
	exit 1
fi
case $action in
# A server that stays up keeps the prefix's own processes running between tests, so
# that each test's program starts alone. Every program that Wine starts from outside
# it runs wineboot first, unless the prefix's services, which wineboot starts, are up:
# where the server has gone, the next test's program starts a new one, and the boot
# with it, whose calls land in that program's log. So the server is started first,
# kept up for good, and the boot runs once, here. It cannot start before its prefix
# is there (it would leave it to the first program, which starts one that ends
# seconds after the last program), and one left running by an earlier run may end
# the same way: that one is stopped.
# Those processes outlive this script, so they must not hold on to its output.
start)
	mkdir -p "$WINEPREFIX"
	log=$WINEPREFIX.start.log
	timeout 60 "$wineserver" --kill 2>/dev/null
	timeout 60 "$wineserver" --wait
	"$wineserver" -p </dev/null >/dev/null 2>"$log" || { echo "no server for $WINEPREFIX:"; cat "$log"; exit 1; }
	timeout 300 "$wine" wineboot --init </dev/null >/dev/null 2>>"$log" || { cat "$log"; exit 1; }
	# The server is the run's, which stops it at its end; where the run ends without
	# (ctest killed, say), it is stopped once the run's ctest, this script's parent, is gone.
	# shellcheck disable=SC2016 # for the shell that outlives this
	setsid sh -c 'tail --pid="$1" -f /dev/null; timeout 60 "$2" --kill; timeout 60 "$2" --wait
		. "$3" && wine_server_gone "$WINEPREFIX"' sh "$PPID" "$wineserver" "$(dirname "$0")/wine-server.sh" \
		</dev/null >/dev/null 2>&1 &
	;;
stop)
	timeout 60 "$wineserver" --kill 2>/dev/null
	timeout 60 "$wineserver" --wait
	. "$(dirname "$0")/wine-server.sh"
	wine_server_gone "$WINEPREFIX"
	;;
esac
