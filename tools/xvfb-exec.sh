#!/bin/sh
# Runs a command on a private X server. The server picks a free display number
# itself (-displayfd), so several of these can start at the same time.
set -u
dir=$(mktemp -d)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
read -r display <"$dir/display"
if [ -z "${display:-}" ]; then
    cat "$dir/log" >&2
    echo "xvfb-exec: the X server did not start" >&2
    rm -rf "$dir"
    exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
