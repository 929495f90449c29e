#!/bin/sh
# Runs a command with SOURCE_DATE_EPOCH at the last commit's time (unless it is set
# already), so that archives made from the same commit have the same bytes.
# usage: stamp.sh SOURCE-DIR COMMAND...
: "${SOURCE_DATE_EPOCH:=$(git -C "$1" log -1 --format=%ct 2>/dev/null || echo 0)}"
export SOURCE_DATE_EPOCH
shift
exec "$@"
