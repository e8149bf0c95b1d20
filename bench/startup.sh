#!/usr/bin/env bash
# Start-up and memory of the demo through vuma-run (run by ./dev bench):
#   startup first-frame <ms>   median of 11 runs to the first captured frame
#   memory peak-rss <MiB>      the larger peak of that run and of 12 s of play
# Usage: bench/startup.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
BUILD=${1:-build/release}
RUN="$BUILD/tools/vuma-run/vuma-run"
GAME="$BUILD/demo/game"
[ -x "$RUN" ] && [ -d "$GAME" ] || { echo "startup.sh: build $BUILD first" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK"

first_frame() {
  "$RUN" "$GAME" --frames 1 --capture "0:$WORK/first.png" --save-dir "$WORK/save" >/dev/null 2>&1 || true
}

times=()
for _ in $(seq 11); do
  start=$(date +%s%N)
  first_frame
  end=$(date +%s%N)
  [ -f "$WORK/first.png" ] || { echo "startup.sh: no frame was captured" >&2; exit 1; }
  rm -f "$WORK/first.png"
  times+=($(( (end - start) / 1000 )))
done
median_us=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 6p)
awk -v us="$median_us" 'BEGIN { printf "startup first-frame %.1f\n", us / 1000 }'

# The runs end with their own status (3 at the frame limit): only the figure counts.
peak_kib() {
  { command time -v "$@" 2>&1 >/dev/null || true; } |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
a=$(peak_kib "$RUN" "$GAME" --frames 1 --capture "0:$WORK/first.png" --save-dir "$WORK/save")
# 12 s of play: 750 frames of 16 ms on the manual clock (or until the demo ends).
b=$(peak_kib "$RUN" "$GAME" --frames 750 --ms-per-frame 16 --save-dir "$WORK/save")
peak=$(( a > b ? a : b ))
awk -v kib="$peak" 'BEGIN { printf "memory peak-rss %.1f\n", kib / 1024 }'
