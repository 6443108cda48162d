#!/usr/bin/env bash
# The game scene's start-up, memory and headless frame, measured from outside the process:
#   bench/start_and_heap.sh [GAME_BINARY]      (default build-play/src/app/abismo)
# Prints, one per line, each figure with its target:
#   start_ms            median wall time of `--headless --scene 2 --frames 1` over 21 runs  (< 60)
#   peak_heap_mb        peak heap of the game scene over 60 frames, by heaptrack (if installed)
#   frame_kinstructions instructions per headless frame of the game scene, by callgrind
#                       (if valgrind is installed): (601 frames - 1 frame) / 600
#   binary_mb           the binary's size on disk
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build-play/src/app/abismo}
[[ -x "$bin" ]] || { echo "start_and_heap: no game binary at $bin (./play builds one)" >&2; exit 1; }
args=(--headless --scene 2 --frames)

python3 - "$bin" <<'PY'
import statistics, subprocess, sys, time
runs = []
for _ in range(21):
    t = time.perf_counter()
    subprocess.run([sys.argv[1], "--headless", "--scene", "2", "--frames", "1"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    runs.append((time.perf_counter() - t) * 1000)
print(f"start_ms: {statistics.median(runs):.1f} (target < 60)")
PY

if command -v heaptrack >/dev/null; then
  out=$(mktemp -d)
  heaptrack -o "$out/heap" "$bin" "${args[@]}" 60 >/dev/null 2>&1
  peak=$(heaptrack_print "$out"/heap* 2>/dev/null | sed -n 's/^peak heap memory consumption: //p')
  echo "peak_heap_mb: $peak (target: 8 MB under the eager-decoding build's)"
  rm -rf "$out"
fi

if command -v valgrind >/dev/null; then
  ir() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" "${args[@]}" "$1" 2>&1 >/dev/null |
      sed -n 's/.*Collected : //p'
  }
  one=$(ir 1)
  many=$(ir 601)
  echo "frame_kinstructions: $(((many - one) / 600 / 1000)) (target: a third under the always-mixing build's)"
fi

echo "binary_mb: $(du -m "$bin" | cut -f1) (target: not 66)"
