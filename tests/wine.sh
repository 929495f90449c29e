#!/bin/sh
# Starts the Wine prefix the Windows tests run in (making it the first time),
# or stops every process of it; stopping one that is not running is no error.
# usage: wine.sh start|stop WINE WINESERVER PREFIX
action=$1 wine=$2 wineserver=$3
export WINEPREFIX="$4" WINEDEBUG=-all
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
	echo "wine is not installed: the Windows tests are skipped"
	exit 77
fi
case $action in
start) timeout 300 "$wine" wineboot --init </dev/null ;;
stop) timeout 60 "$wineserver" --kill 2>/dev/null; timeout 60 "$wineserver" --wait; true ;;
esac
