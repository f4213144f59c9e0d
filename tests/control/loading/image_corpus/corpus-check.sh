#!/usr/bin/env bash
# The test images of an image library's test suite (third_party/fetch-image-samples.sh),
# each opened in the control's page list, shown and saved with SaveBySize at its own size
# (image_corpus_pages, all files in one Wine process), and compared with ImageMagick's
# reading of the same file: both flattened onto black, where the page list's save puts
# transparent areas, the RMSE at most 0.02. A file that ImageMagick cannot read must not
# open either. odd-files.tsv names the files read otherwise, each with its reason and how:
#   file:NAME      compared with NAME, the same picture that the suite ships in another
#                  format, where ImageMagick misreads the file
#   magick:OPTIONS compared with ImageMagick's reading after OPTIONS (a known misreading)
#   -              not compared: reported with its reason, not failed
#
#   corpus-check.sh WINE_RUN PAGES_EXE WORKDIR
set -u
wine_run=$1 pages_exe=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
table="$here/odd-files.tsv"
limit=0.02
for tool in convert compare; do
  command -v $tool >/dev/null || { echo "skipped: ImageMagick's $tool is missing"; exit 77; }
done
samples=$(bash "$root/third_party/fetch-image-samples.sh") || { echo "skipped: the test images cannot be fetched"; exit 77; }
rm -rf "$work" && mkdir -p "$work/out" "$work/ref"

# The formats the control opens.
(cd "$samples" && find . -type f | sed 's|^\./||' |
  grep -iE '\.(bmp|dib|gif|ico|j2c|j2k|jpc|jp2|jpe?g|mpo|pbm|pcx|pgm|pgx|png|pnm|ppm|psd|ras|tga|tiff?|wbmp)$' |
  LC_ALL=C sort) >"$work/files"
count=$(wc -l <"$work/files")
sed "s|^|Z:$samples/|; s|/|\\\\|g" "$work/files" >"$work/list"
echo "corpus: $count files of $samples"

start=$(date +%s)
"$wine_run" "$pages_exe" "Z:$work/list" "Z:$work/out" 2>"$work/pages.log" | tr -d '\r' >"$work/opened"
rc=${PIPESTATUS[0]}
echo "corpus: opened and saved in one Wine process in $(( $(date +%s) - start )) s (exit $rc)"
opened=$(wc -l <"$work/opened")
if [ "$opened" -ne "$count" ]; then
  echo "FAIL: the control stopped after $opened of $count files, at $(sed -n "$((opened + 1))p" "$work/files")"
  tail -20 "$work/pages.log"
  exit 1
fi

# One verdict a file: "number<tab>name<tab>ok|what differs".
judge() {
  local number=$1 name=$2 pages=$3 width=$4 height=$5 saved=$6
  local file="$samples/$name" ref="$work/ref/$number.png" out="$work/out/$number.png"
  local how options=()
  how=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$table")
  case $how in
    file:*) file="$samples/${how#file:}" ;;
    magick:*) read -r -a options <<<"${how#magick:}" ;;
  esac
  # A GIF frame lies on its logical screen; other formats' offsets are not shown.
  local place=(+repage)
  [[ ${file,,} == *.gif ]] && place=()
  if ! convert "$file[0]" "${options[@]}" "${place[@]}" -background black -flatten -alpha off "$ref" >/dev/null 2>&1; then
    if [ "$pages" -eq 0 ]; then echo -e "$number\t$name\tok"; else echo -e "$number\t$name\topens, which ImageMagick refuses"; fi
    return
  fi
  [ "$pages" -gt 0 ] || { echo -e "$number\t$name\tdoes not open"; return; }
  [ "$saved" -eq 1 ] && [ -s "$out" ] || { echo -e "$number\t$name\topens ($width x $height) but SaveBySize writes nothing"; return; }
  local size; size=$(identify -format '%w %h' "$ref" 2>/dev/null)
  [ "$size" = "$width $height" ] || { echo -e "$number\t$name\tsize $width x $height, ImageMagick $size"; return; }
  local flat="$work/out/$number.flat.png"
  convert "$out" -background black -flatten -alpha off "$flat" >/dev/null 2>&1
  local rmse; rmse=$(compare -metric RMSE "$ref" "$flat" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  if [ -z "$rmse" ]; then echo -e "$number\t$name\tnot compared"; return; fi
  if awk -v r="$rmse" -v l="$limit" 'BEGIN { exit !(r <= l) }'; then
    echo -e "$number\t$name\tok"
  else
    echo -e "$number\t$name\tRMSE $rmse"
  fi
}
export -f judge
export samples work limit table
paste <(cut -f1 "$work/opened") "$work/files" <(cut -f2- "$work/opened") |
  xargs -d '\n' -P 4 -n 1 bash -c 'IFS=$(printf "\t") read -r n name p w h s <<<"$1"; judge "$n" "$name" "$p" "$w" "$h" "$s"' _ |
  LC_ALL=C sort -n >"$work/verdicts"

failed=0 odd=0 stale=0 good=0
while IFS=$'\t' read -r number name verdict; do
  how=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$table")
  reason=$(awk -F'\t' -v n="$name" '$1 == n { print $3 }' "$table")
  if [ "$verdict" = ok ]; then
    good=$((good + 1))
    [ "$how" != - ] || { stale=$((stale + 1)); echo "note: $name now matches; odd-files.tsv still names it ($reason)"; }
  elif [ "$how" = - ]; then
    odd=$((odd + 1))
    echo "odd: $name: $verdict ($reason)"
  else
    failed=$((failed + 1))
    echo "FAIL: $name: $verdict"
  fi
done <"$work/verdicts"
echo "corpus: $good of $count files as the reference reads them, $odd known odd, $failed failed, $stale listed as odd but matching"
[ "$failed" -eq 0 ]
