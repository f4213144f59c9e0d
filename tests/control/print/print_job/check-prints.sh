#!/usr/bin/env bash
# The print job's jobs on the PDF queues: the command (print_job_test's PrintJobOutput
# cases) prints the fixtures of make-print-fixtures.sh, each job named RUN-case; the PDF
# files the queues write are then read by pdfinfo, pdfimages and pdftoppm. On A4 at 300
# dpi the printable area is 2479 x 3508 pixels, and 10 mm margins are 118 pixels.
#   check-prints.sh FIXTURES -- COMMAND [ARG...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/print-check.sh"
fixtures=$1
shift 2
print_require
bash "$here/make-print-fixtures.sh" "$fixtures"
run=job$(date +%s)$$
SCANNER_PRINT_RUN=$run SCANNER_PRINT_FIXTURES="Z:$fixtures" "$@" || print_fail "the print job test failed"
print_wait

# Five frames in 2 x 2 cells: four on the first sheet, one on the second, in cell order.
expect_job $run-grid ScannerA4 2 "595 x 842" && {
  expect_images $run-grid 4 1
  for n in 0 1 2 3 4; do expect_image_equals $run-grid $n "$fixtures/five-$n.png"; done
  expect_pixel $run-grid 1 649 906 '#C02020' "cell 1: frame 1"
  expect_pixel $run-grid 1 1829 906 '#20A040' "cell 2: frame 2"
  expect_pixel $run-grid 1 649 2601 '#2040C0' "cell 3: frame 3"
  expect_pixel $run-grid 1 1829 2601 '#E0C020' "cell 4: frame 4"
  expect_pixel $run-grid 2 649 906 '#C020C0' "sheet 2, cell 1: frame 5"
  expect_pixel $run-grid 2 1829 906 '#FFFFFF' "sheet 2, cell 2 empty"
}
# A black frame 5 pixels wide around the one cell (118, 118, 2361, 3390).
expect_job $run-outline ScannerA4 1 "595 x 842" && {
  expect_pixel $run-outline 1 116 1754 '#000000' "the cell's left side, 5 pixels from 116"
  expect_pixel $run-outline 1 120 1754 '#000000' "to 120"
  expect_pixel $run-outline 1 115 1754 '#FFFFFF' "not 115"
  expect_pixel $run-outline 1 121 1754 '#FFFFFF' "nor 121"
  expect_pixel $run-outline 1 1240 3390 '#000000' "the cell's bottom side"
}
# Start and end: 0/0 prints nothing; 0/2 frames 1 and 2; the rest are wrong input.
expect_no_job $run-range-0-0
expect_job $run-range-0-2 ScannerA4 2 "595 x 842" && {
  expect_image_equals $run-range-0-2 0 "$fixtures/five-0.png"
  expect_image_equals $run-range-0-2 1 "$fixtures/five-1.png"
}
for name in range-3-2 range-6-end range-1-6 range-cols-256 no-room no-such-printer; do expect_no_job $run-$name; done
# 300 x 150 at 150 dpi is 600 x 300 printer pixels: natural size, aligned; stretched
# until it meets the cell's sides (2243 wide).
expect_job $run-natural-centre ScannerA4 1 "595 x 842" && {
  expect_ppi $run-natural-centre 150 150
  expect_pixel $run-natural-centre 1 1239 1754 '#2040C0' "the frame, centred"
  expect_pixel $run-natural-centre 1 950 1612 '#000000' "its mark at its top left"
  expect_pixel $run-natural-centre 1 930 1754 '#FFFFFF' "left of it"
  expect_pixel $run-natural-centre 1 1548 1754 '#FFFFFF' "right of it"
  expect_pixel $run-natural-centre 1 1239 1595 '#FFFFFF' "above it"
}
expect_job $run-natural-left-top ScannerA4 1 "595 x 842" && {
  expect_pixel $run-natural-left-top 1 400 300 '#2040C0' "the frame at the cell's top left"
  expect_pixel $run-natural-left-top 1 125 125 '#000000' "its mark"
  expect_pixel $run-natural-left-top 1 110 300 '#FFFFFF' "left of the cell"
  expect_pixel $run-natural-left-top 1 730 300 '#FFFFFF' "right of the frame"
}
expect_job $run-natural-right-bottom ScannerA4 1 "595 x 842" && {
  expect_pixel $run-natural-right-bottom 1 2000 3200 '#2040C0' "the frame at the cell's bottom right"
  expect_pixel $run-natural-right-bottom 1 2370 3200 '#FFFFFF' "right of the cell"
  expect_pixel $run-natural-right-bottom 1 1750 3200 '#FFFFFF' "left of the frame"
}
expect_job $run-stretched ScannerA4 1 "595 x 842" && {
  expect_ppi $run-stretched 40 40
  expect_pixel $run-stretched 1 130 1754 '#2040C0' "the frame meets the cell's left side"
  expect_pixel $run-stretched 1 2350 1754 '#2040C0' "and its right side"
}
# 1-bit and 8-bit frames through DIBs of their own depth: 240 x 120 at 120 dpi and 16 x 16 at
# 16 dpi are 600 x 300 and 300 x 300 printer pixels, centred in the cell.
expect_job $run-bw.tif ScannerA4 1 "595 x 842" && {
  expect_pixel $run-bw.tif 1 1000 1754 '#000000' "the black half"
  expect_pixel $run-bw.tif 1 1480 1754 '#FFFFFF' "the white half"
  expect_pixel $run-bw.tif 1 1239 1595 '#FFFFFF' "above the frame"
}
expect_job $run-grey.tif ScannerA4 1 "595 x 842" && {
  expect_pixel $run-grey.tif 1 1150 1754 '#404040' "the dark half"
  expect_pixel $run-grey.tif 1 1330 1754 '#C0C0C0' "the light half"
}
expect_job $run-memory ScannerA4 1 "595 x 842" && {
  expect_ppi $run-memory 150 150
  expect_image_equals $run-memory 0 "$fixtures/small.png"
}
expect_job $run-ppi-200x100 ScannerA4 1 "595 x 842" && expect_ppi $run-ppi-200x100 200 100
# A named printer prints with its own settings block.
expect_job $run-letter-own-defaults ScannerLetter 1 "612 x 792"
expect_job $run-letter-defaults-written ScannerLetter 1 "612 x 792"
expect_job $run-landscape ScannerA4 1 "595 x 842" 90
expect_job $run-paper-11 ScannerA4 1 "421 x 595"
expect_job $run-natural-with-settings ScannerA4 1 "595 x 842" && expect_ppi $run-natural-with-settings 150 150
expect_job $run-named ScannerA4 1 "595 x 842"
expect_job $run-kept-name ScannerA4 1 "595 x 842"
expect_no_job $run-not-this
expect_job $run-dialog-printer ScannerA4 1 "595 x 842" && expect_image_equals $run-dialog-printer 0 "$fixtures/five-4.png"
echo "skipped: the PDF queue's driver ignores custom paper sizes, monochrome and print quality, and the PDF shows neither copies nor duplex; those settings are checked in the settings block only"
print_result
