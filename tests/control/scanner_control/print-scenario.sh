#!/usr/bin/env bash
# A printing scenario's jobs on the PDF queues, in the order they print: the command (the
# scripted host running the scenario) prints the fixtures of make-print-fixtures.sh; then
# the jobs' PDF files are read by pdfinfo, pdfimages and pdftoppm. On A4 at 300 dpi the
# printable area is 2479 x 3508 pixels and 10 mm are 118 pixels. A page of five.tif
# (600 x 400) reaches the job at the resolution of the file SaveAllPage2TIF writes, the
# page's own 100 dpi: 1800 x 1200 printer pixels.
#   print-scenario.sh SCENARIO FIXTURES -- COMMAND [ARG...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../print/print_job/print-check.sh"
scenario=$1 fixtures=$2 fixtures_windows=Z:$2
shift 3
print_require
bash "$here/../print/print_job/make-print-fixtures.sh" "$fixtures"
# The control's print files, print*.tif, in a temporary folder of the scenario's own.
: "${SCANNER_WINEPREFIX:?the prefix the tests run in}"
source "$here/../../../tools/wine-env.sh"
use_own_temp_folder
temp=$SCANNER_TEST_TEMP_DIR
print_files() { (cd "$temp" 2>/dev/null && ls print*.tif 2>/dev/null | sort); }
before=$(print_files)
# The command, run once, unless the scenario has a run-SCENARIO function that runs it.
run_scenario() {
  if declare -F "run-$scenario" >/dev/null; then "run-$scenario" "$@"; else "$@"; fi
}

# The memory scenario runs the command for each of its two files, each run's peak resident
# memory (of the host's process) into a file beside the fixtures.
run-print-memory() {
  local name
  for name in eight thirty-two; do
    /usr/bin/time -f %M -o "$fixtures/peak-$name" "$@" "$name" || return
  done
}

print_mark
run_scenario "$@"
rc=$?
print_wait
mapfile -t jobs < <(print_new_jobs)
[ "$(print_files)" = "$before" ] || print_fail "print files left in the temporary folder: $(print_files | tr '\n' ' ')"

print-image() {
  [ ${#jobs[@]} = 8 ] || { print_fail "${#jobs[@]} jobs printed, expected 8"; return; }
  local j
  for j in "${jobs[@]}"; do
    [[ "$(pdfinfo "$j" | sed -n 's/^Title: *//p')" =~ ^print.*\.tif$ ]] || print_fail "$j: the job is not named after its print file"
  done
  j=${jobs[0]}
  expect_job "$j" ScannerA4 2 "595 x 842" && {
    expect_images "$j" 4 1
    for n in 0 1 2 3 4; do expect_image_equals "$j" $n "$fixtures/five-$n.png"; done
    expect_pixel "$j" 1 649 906 '#C02020' "cell 1: page 1"
    expect_pixel "$j" 1 1829 2601 '#E0C020' "cell 4: page 4"
    expect_pixel "$j" 2 649 906 '#C020C0' "sheet 2, cell 1: page 5"
    expect_pixel "$j" 1 118 300 '#000000' "cell 1's left side"
    expect_pixel "$j" 1 1180 300 '#000000' "cell 1's right side"
    expect_pixel "$j" 1 1240 300 '#FFFFFF' "the gap between cells 1 and 2"
    expect_pixel "$j" 1 1298 300 '#000000' "cell 2's left side"
    expect_pixel "$j" 2 1298 300 '#FFFFFF' "sheet 2: no frame around the empty cell 2"
  }
  j=${jobs[1]}
  expect_job "$j" ScannerA4 2 "595 x 842" && {
    expect_image_equals "$j" 0 "$fixtures/five-0.png"
    expect_image_equals "$j" 1 "$fixtures/five-1.png"
  }
  j=${jobs[2]}
  expect_job "$j" ScannerA4 1 "595 x 842" && {
    expect_image_equals "$j" 0 "$fixtures/five-4.png"
    expect_ppi "$j" 100 100
    expect_pixel "$j" 1 1239 1754 '#C020C0' "centred"
    expect_pixel "$j" 1 350 1165 '#000000' "its mark at 340, 1154"
    expect_pixel "$j" 1 290 1754 '#FFFFFF' "left of it"
    expect_pixel "$j" 1 2190 1754 '#FFFFFF' "right of it"
    expect_pixel "$j" 1 1239 1115 '#FFFFFF' "above it"
  }
  j=${jobs[3]}
  expect_job "$j" ScannerA4 1 "595 x 842" && {
    expect_pixel "$j" 1 1000 700 '#C020C0' "at the top left"
    expect_pixel "$j" 1 130 130 '#000000' "its mark at 118, 118"
    expect_pixel "$j" 1 2005 700 '#FFFFFF' "right of it"
    expect_pixel "$j" 1 1000 1380 '#FFFFFF' "below it"
  }
  j=${jobs[4]}
  expect_job "$j" ScannerA4 1 "595 x 842" && {
    expect_pixel "$j" 1 2000 3000 '#C020C0' "at the bottom right"
    expect_pixel "$j" 1 2370 3000 '#FFFFFF' "right of the cell"
    expect_pixel "$j" 1 475 3000 '#FFFFFF' "left of it"
    expect_pixel "$j" 1 2000 2128 '#FFFFFF' "above it"
  }
  j=${jobs[5]}
  expect_job "$j" ScannerA4 1 "595 x 842" && {
    expect_pixel "$j" 1 1239 3000 '#C020C0' "centred at the bottom"
    expect_pixel "$j" 1 290 3000 '#FFFFFF' "left of it"
    expect_pixel "$j" 1 2190 3000 '#FFFFFF' "right of it"
  }
  for j in "${jobs[6]}" "${jobs[7]}"; do
    expect_job "$j" ScannerA4 1 "595 x 842" && {
      expect_ppi "$j" 80 80
      expect_pixel "$j" 1 125 1754 '#C020C0' "stretched to the 10 mm margin"
      expect_pixel "$j" 1 110 1754 '#FFFFFF' "the margin"
      expect_pixel "$j" 1 2354 1754 '#C020C0' "to the right margin"
    }
  done
}

# expect_title JOB TITLE
expect_title() {
  local title
  title=$(pdfinfo "$1" | sed -n 's/^Title: *//p')
  [ "$title" = "$2" ] || print_fail "$(basename "$1"): the job is named '$title', expected '$2'"
}

print-to-printer() {
  [ ${#jobs[@]} = 9 ] || { print_fail "${#jobs[@]} jobs printed, expected 9"; return; }
  local j
  expect_job "${jobs[0]}" ScannerLetter 1 "612 x 792"
  expect_job "${jobs[1]}" ScannerA4 1 "595 x 842" 90
  expect_job "${jobs[2]}" ScannerA4 1 "421 x 595"
  expect_job "${jobs[3]}" ScannerA4 1 "595 x 842"
  # FileName keeps the path in lower case.
  expect_title "${jobs[0]}" "${fixtures_windows,,}\\small.bmp"
  expect_title "${jobs[3]}" print-to-printer-named
  expect_job "${jobs[4]}" ScannerA4 1 "595 x 842" && {
    expect_ppi "${jobs[4]}" 150 150
    expect_image_equals "${jobs[4]}" 0 "$fixtures/small.bmp"
  }
  expect_job "${jobs[5]}" ScannerA4 1 "595 x 842" && expect_ppi "${jobs[5]}" 200 100
  j=${jobs[6]}
  expect_job "$j" ScannerA4 5 "595 x 842" && for n in 0 1 2 3 4; do expect_image_equals "$j" $n "$fixtures/five-$n.png"; done
  expect_job "${jobs[7]}" ScannerA4 1 "595 x 842" && expect_image_equals "${jobs[7]}" 0 "$fixtures/small.png"
  expect_job "${jobs[8]}" ScannerA4 3 "595 x 842"
}

# A print job's memory does not grow with its page count: the host printing 32 A4 pages
# peaks less than 60 MB above the host printing 8.
print-memory() {
  [ ${#jobs[@]} = 2 ] || { print_fail "${#jobs[@]} jobs printed, expected 2"; return; }
  expect_job "${jobs[0]}" ScannerA4 8 "595 x 842"
  expect_job "${jobs[1]}" ScannerA4 32 "595 x 842"
  local eight thirty_two before=$print_failures
  eight=$(tail -1 "$fixtures/peak-eight") thirty_two=$(tail -1 "$fixtures/peak-thirty-two")
  echo "peak resident memory: $eight kB printing 8 pages, $thirty_two kB printing 32"
  [ $((thirty_two - eight)) -lt $((60 * 1024)) ] ||
    print_fail "printing 32 pages peaks $(((thirty_two - eight) / 1024)) MB above printing 8"
  print_ok $before "32 pages peak less than 60 MB above 8"
}

$scenario
[ $rc = 0 ] || print_fail "the scenario exited with $rc"
print_result
