#!/usr/bin/env bash
# Set-up, build of every preset, and every test: natively, short fuzz runs of the
# decoders, the benchmarks that CI runs (bench preset, their figures in the log), then
# under Wine. Each phase prints its time; the last line sums up the test runs.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."

phase_start=$(date +%s)
# Prints the time since the last call, named after the phase that just ended.
phase_done() {
  local now; now=$(date +%s)
  echo "== time: $1 $(( now - phase_start )) s"
  phase_start=$now
}

"$here/setup.sh" || exit 1
phase_done set-up

for preset in native win64 win32 fuzz; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null || { echo "configure of $preset failed"; exit 1; }
  cmake --build --preset "$preset" || { echo "build of $preset failed"; exit 1; }
  phase_done "build $preset"
done
echo "== build bench"
cmake --preset bench >/dev/null || { echo "configure of bench failed"; exit 1; }
cmake --build --preset bench --target barcode_benchmark quantizer_benchmark tiff2pdf_writes_past_4gib || { echo "build of bench failed"; exit 1; }
phase_done "build bench"

passed=0 failed=0 skipped=0 rc=0
for preset in native fuzz bench win64; do
  echo "== test $preset"
  log=$(mktemp)
  jobs=()
  # The Wine tests that share state say so by locks; the rest run a job a core.
  [ "$preset" = win64 ] && jobs=(-j "$(nproc)")
  "$here/with-display.sh" ctest --preset "$preset" "${jobs[@]}" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" = 0 ] || rc=1
  total=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/p' "$log" | tail -1)
  nfail=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/p' "$log" | tail -1)
  nskip=$(grep -cE '\*\*\*Skipped|Not Run.*Disabled' "$log" || true)
  [ -n "$total" ] || { echo "no ctest summary for $preset"; rc=1; total=0; nfail=0; }
  passed=$(( passed + total - nfail - nskip )); failed=$(( failed + nfail )); skipped=$(( skipped + nskip ))
  rm -f "$log"
  phase_done "test $preset"
done
echo "all presets: $passed passed, $failed failed, $skipped skipped"
exit $rc
