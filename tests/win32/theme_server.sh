#!/usr/bin/env bash
# The theme server of the Windows download tests: tests/download/theme_server.py
# on 127.0.0.1, serving FOLDER/served, its port in FOLDER/port, its requests
# in FOLDER/requests.log. Started before the Windows tests and stopped after
# them (ctest fixtures); it also ends by itself after LIFETIME seconds.
#   theme_server.sh start FOLDER PYTHON SCRIPT LIFETIME
#   theme_server.sh stop FOLDER
set -euo pipefail
action=$1
folder=$2

if [ "$action" = stop ]; then
  if [ -f "$folder/pid" ]; then
    kill "$(cat "$folder/pid")" 2>/dev/null || true
    rm -f "$folder/pid"
  fi
  exit 0
fi

python=$3
script=$4
lifetime=$5
if [ -f "$folder/pid" ]; then
  kill "$(cat "$folder/pid")" 2>/dev/null || true
fi
rm -rf "$folder"
mkdir -p "$folder/served"
: >"$folder/requests.log"
# Nothing of the server stays attached to the test runner's output.
"$python" "$script" --dir "$folder/served" --log "$folder/requests.log" --lifetime "$lifetime" \
  </dev/null >"$folder/port.partial" 2>"$folder/server.log" &
echo $! >"$folder/pid"
for _ in $(seq 150); do
  if [ -s "$folder/port.partial" ] && grep -q '^[0-9][0-9]*$' "$folder/port.partial"; then
    mv "$folder/port.partial" "$folder/port"
    exit 0
  fi
  sleep 0.1
done
echo "the theme server did not start:" >&2
cat "$folder/server.log" >&2
exit 1
