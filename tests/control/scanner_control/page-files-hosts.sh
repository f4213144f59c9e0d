#!/usr/bin/env bash
# Page files of hosts that share one temporary folder named outside the ANSI code page:
# a host that keeps its pages and one that is killed with its pages in the list, each on
# its road. Another program cannot delete a waiting page's file; the next control that
# starts and ends removes every page file of the killed host and none of the living
# one's, whose pages all save as PDF and TIFF; when it ends no page file is left.
#   page-files-hosts.sh OUT_DIR FOLDER_NAME KEEP_ROAD KILLED_ROAD -- HOST_COMMAND...
#   (the roads are "process" or "bridge"; HOST_COMMAND runs the scenario with its role,
#   road, the shared folder and the page count added)
set -u
out=$1 name=$2 keep_road=$3 killed_road=$4
shift 4
[ "${1:-}" = "--" ] || { echo "page-files-hosts: no command after --"; exit 2; }
shift
command -v qpdf >/dev/null && command -v tiffinfo >/dev/null || { echo "page-files-hosts: qpdf and tiffinfo are needed"; exit 1; }
: "${SCANNER_WINEPREFIX:?the prefix the tests run in}"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../tools/wine-env.sh"
rm -rf "$out"; mkdir -p "$out"
use_own_temp_folder
temp_dir="$SCANNER_TEST_TEMP_DIR/$name"
mkdir -p "$temp_dir"
export SCANNER_TEST_TEMP="$SCANNER_TEST_TEMP\\$name"
echo "temporary folder: $SCANNER_TEST_TEMP"
printf 'pages=3\npage_width=2\npage_height=3\nresolution=100\npixel_type=rgb\n' > "$out/keep.cfg"
printf 'pages=6\npage_width=2\npage_height=3\nresolution=100\npixel_type=rgb\n' > "$out/killed.cfg"
win() { local p=$1; p=${p//\//\\}; echo "Z:$p"; }
status=0
fail() { echo "FAILED: $*"; status=1; }
# The page files of the folder: the control's numbers and the bridge's "Br" numbers.
page_files() { ls "$temp_dir" | grep -E '^(Br)?[0-9]+$' | sort; }
wait_for() {
  local log=$1 line=$2 pid=$3 n
  for n in $(seq 600); do
    grep -q "$line" "$log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

SCANNER_TWAIN_SOURCE_CONFIG="$(win "$out/keep.cfg")" "$@" keep "$keep_road" "$(win "$out")" 3 >"$out/keep.log" 2>&1 &
keep=$!
wait_for "$out/keep.log" "pages ready: keep" $keep || { fail "the keeping host did not scan: $(grep -v '^fixme' "$out/keep.log" | tail -5)"; kill $keep 2>/dev/null; exit 1; }
kept=$(page_files)
[ "$(wc -l <<<"$kept")" = 3 ] || fail "3 page files for the kept pages, found: $kept"

SCANNER_TWAIN_SOURCE_CONFIG="$(win "$out/killed.cfg")" "$@" scan "$killed_road" "$(win "$out")" 6 >"$out/killed.log" 2>&1 &
killed=$!
wait_for "$out/killed.log" "pages ready: scan" $killed || { fail "the second host did not scan: $(grep -v '^fixme' "$out/killed.log" | tail -5)"; kill $keep $killed 2>/dev/null; exit 1; }
dead=$(comm -13 <(echo "$kept") <(page_files))
[ "$(wc -l <<<"$dead")" = 6 ] || fail "6 page files for the second host's pages, found: $dead"
# The host's process ends at once, as in a crash; a bridge it started runs on.
kill -KILL $killed 2>/dev/null
wait $killed 2>/dev/null
sleep 1
left=$(comm -12 <(echo "$dead") <(page_files))
[ "$(wc -l <<<"$left")" = 6 ] || fail "the killed host's 6 page files stay until a control starts, found: $left"
echo "killed the second host with $(wc -l <<<"$left") page files in the folder"

# Another program deletes a waiting page's file.
victim=$(head -1 <<<"$kept")
"$here/../../../tools/wine-run" cmd /c del /q "$SCANNER_TEST_TEMP\\$victim" >"$out/del.log" 2>&1
[ -f "$temp_dir/$victim" ] && echo "del from another program left the waiting page's file $victim" ||
  fail "del deleted the waiting page's file $victim"

"$@" start process "$(win "$out")" 0 >"$out/start.log" 2>&1 || fail "the starting host: $(grep -v '^fixme' "$out/start.log" | tail -5)"
remaining=$(comm -12 <(echo "$dead") <(page_files))
[ -z "$remaining" ] && echo "a control started and ended: none of the killed host's 6 page files is left" ||
  fail "the killed host's page files left: $remaining"
[ "$(comm -12 <(echo "$kept") <(page_files))" = "$kept" ] && echo "the living host's 3 page files stay" ||
  fail "the living host's page files went: $(page_files)"

touch "$out/save"
wait $keep || fail "the keeping host: $(grep -v '^fixme' "$out/keep.log" | tail -5)"
grep -h -E "scripthost: |check failed" "$out/keep.log" "$out/killed.log" "$out/start.log"
pages=$(qpdf --show-npages "$out/kept.pdf" 2>/dev/null)
[ "$pages" = 3 ] && qpdf --check "$out/kept.pdf" >/dev/null 2>&1 && echo "the living host saved its 3 pages as PDF" ||
  fail "kept.pdf holds ${pages:-no} pages"
frames=$(tiffinfo "$out/kept.tif" 2>/dev/null | grep -c "^TIFF Directory")
[ "$frames" = 3 ] && echo "and as a 3-page TIFF" || fail "kept.tif holds $frames pages"
# The killed host's bridge runs on without its control; it ends as abruptly, by the
# process id its ledger names, and one more control that starts and ends reclaims what
# that bridge listed.
for ledger in $(ls "$temp_dir" | grep '^~scanpages-'); do
  pid=${ledger#"~scanpages-"}; pid=${pid%%-*}
  "$here/../../../tools/wine-run" taskkill /f /pid $((16#$pid)) >>"$out/taskkill.log" 2>&1 &&
    echo "ended process $((16#$pid)), which still held its ledger"
done
sleep 1
"$@" start process "$(win "$out")" 0 >"$out/start-again.log" 2>&1 || fail "the last starting host: $(grep -v '^fixme' "$out/start-again.log" | tail -5)"
[ -z "$(page_files)" ] && echo "no page file is left: $(ls "$temp_dir" | grep -v '^vscan-' | tr '\n' ' ')" ||
  fail "page files left after every host ended: $(page_files)"
ledgers=$(ls "$temp_dir" | grep -c '^~scanpages-')
[ "$ledgers" = 0 ] || fail "$ledgers ledgers left"
exit $status
