# Checks of the PDF files the print queues of tools/print-queues.sh write, sourced by the
# printing tests' scripts. A job is named by its title (the name the program gave it) or
# by its PDF file; every failed check prints a FAILED line and counts in $print_failures.
print_spool=/var/spool/cups-pdf
print_failures=0
print_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../../tools" && pwd)

# Exits 77, saying why, when the queues are not there; checks the tools.
print_require() {
  "$print_tools/print-queues.sh" --check || exit 77
  local tool
  for tool in pdfinfo pdfimages pdftoppm convert compare; do
    command -v $tool >/dev/null || { echo "print-check: $tool is missing; run tools/setup.sh"; exit 1; }
  done
}

# Waits until no job is queued or printing (at most two minutes).
print_wait() {
  local i
  for i in $(seq 240); do
    [ -z "$(lpstat -o 2>/dev/null)" ] && return 0
    sleep 0.5
  done
  echo "FAILED: jobs still queued after two minutes: $(lpstat -o)"
  print_failures=$((print_failures + 1))
}

print_fail() {
  echo "FAILED: $*"
  print_failures=$((print_failures + 1))
}

# print_ok BEFORE TEXT: "ok: TEXT" when no check failed since the count was BEFORE.
print_ok() {
  [ "$print_failures" = "$1" ] && echo "ok: $2"
  return 0
}

# Remembers the moment from which print_new_jobs counts.
print_mark() {
  print_stamp=$(mktemp)
  sleep 1
}

# The PDF files of the jobs printed since print_mark, in the order they were printed.
print_new_jobs() {
  find "$print_spool" -name '*-job_*.pdf' -newer "$print_stamp" |
    sed -E 's/^(.*-job_([0-9]+)\.pdf)$/\2 \1/' | sort -n | cut -d' ' -f2-
}

# The PDF file of the job TITLE, or TITLE itself when it is a file ("" when there is none).
print_file() {
  local file
  [ -f "$1" ] && { echo "$1"; return; }
  for file in "$print_spool"/*/"$1"*.pdf; do
    [ -f "$file" ] || continue
    [ "$(pdfinfo "$file" 2>/dev/null | sed -n 's/^Title: *//p')" = "$1" ] && { echo "$file"; return; }
  done
}

# expect_job TITLE QUEUE PAGES "W x H" [ROTATION]: the job printed on QUEUE, that many
# pages of that size in points, turned by ROTATION (default 0).
expect_job() {
  local file info before=$print_failures
  file=$(print_file "$1")
  [ -n "$file" ] || { print_fail "$1: no job printed"; return 1; }
  [ "$(basename "$(dirname "$file")")" = "$2" ] || print_fail "$1: printed on $(basename "$(dirname "$file")"), expected $2"
  info=$(pdfinfo "$file")
  [ "$(sed -n 's/^Pages: *//p' <<<"$info")" = "$3" ] || print_fail "$1: $(sed -n 's/^Pages: *//p' <<<"$info") pages, expected $3"
  grep -q "^Page size: *$4 pts" <<<"$info" || print_fail "$1: $(grep '^Page size' <<<"$info"), expected $4 pts"
  [ "$(sed -n 's/^Page rot: *//p' <<<"$info")" = "${5:-0}" ] || print_fail "$1: page rotation $(sed -n 's/^Page rot: *//p' <<<"$info"), expected ${5:-0}"
  print_ok $before "$1: $3 page(s) of $4 pts on $2"
  [ "$print_failures" = "$before" ]
}

expect_no_job() {
  local before=$print_failures
  [ -z "$(print_file "$1")" ] || print_fail "$1: a job was printed, expected none"
  print_ok $before "$1: no job"
}

# expect_images TITLE COUNT-PER-PAGE...: the images on each page, in page order.
expect_images() {
  local title=$1 file page=1 count before=$print_failures
  shift
  file=$(print_file "$title")
  [ -n "$file" ] || return 1
  for count in "$@"; do
    local actual
    actual=$(pdfimages -list -f $page -l $page "$file" | awk 'NR > 2' | grep -c .)
    [ "$actual" = "$count" ] || print_fail "$title: page $page holds $actual image(s), expected $count"
    page=$((page + 1))
  done
  print_ok $before "$title: images per page $*"
}

# expect_ppi TITLE X Y: the first image's resolution on the sheet, pixels per inch.
expect_ppi() {
  local file actual before=$print_failures
  file=$(print_file "$1")
  [ -n "$file" ] || return 1
  actual=$(pdfimages -list "$file" | awk 'NR == 3 { print $13 " " $14 }')
  [ "$actual" = "$2 $3" ] || print_fail "$1: image at $actual ppi, expected $2 $3"
  print_ok $before "$1: image at $2 x $3 ppi"
}

# expect_image_equals TITLE N SOURCE: image N (0-based, in the file) equals SOURCE pixel
# for pixel; the printer's DIBs are stored bottom-up.
expect_image_equals() {
  local file dir diff before=$print_failures
  file=$(print_file "$1")
  [ -n "$file" ] || return 1
  dir=$(mktemp -d)
  pdfimages -png -f 1 "$file" "$dir/image"
  local image=$dir/image-$(printf '%03d' "$2").png
  if [ ! -f "$image" ]; then
    print_fail "$1: no image $2"
  else
    convert "$image" -flip "$dir/flipped.png"
    diff=$(compare -metric AE "$dir/flipped.png" "$3" null: 2>&1)
    [ "$diff" = "0" ] || print_fail "$1: image $2 differs from $(basename "$3") in $diff pixels"
  fi
  rm -rf "$dir"
  print_ok $before "$1: image $2 equals $(basename "$3")"
}

# expect_pixel TITLE PAGE X Y COLOUR WHAT: the page rendered at 300 dpi has about that
# colour (#RRGGBB, within 24 a channel) at X, Y.
expect_pixel() {
  local file rgb before=$print_failures
  file=$(print_file "$1")
  [ -n "$file" ] || return 1
  rgb=$(pdftoppm -r 300 -f "$2" -l "$2" -x "$3" -y "$4" -W 1 -H 1 "$file" | convert ppm:- -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
  local want=(${5:1:2} ${5:3:2} ${5:5:2}) have=($rgb) i
  for i in 0 1 2; do
    local d=$(( 16#${want[$i]} - ${have[$i]:-999} ))
    if [ ${d#-} -gt 24 ]; then
      print_fail "$1: page $2 at $3, $4 is rgb($rgb), expected $5 ($6)"
      return
    fi
  done
  print_ok $before "$1: page $2 at $3, $4 is $5 ($6)"
}

# Ends the test: 0 when every check passed.
print_result() {
  if [ $print_failures != 0 ]; then
    echo "print-check: $print_failures check(s) failed"
    exit 1
  fi
  echo "print-check: all checks passed"
  exit 0
}
