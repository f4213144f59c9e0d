# Sourced by the scripts that run a scenario and then read the files it wrote:
#   NAME.sh FIXTURES OUT_DIR MODE -- COMMAND...
# run_scenario NAME "TOOL..." "$@" takes those arguments (fixtures, out, mode, refs, on_wine),
# makes the output folders afresh, checks the tools are there and runs the command. The
# checks print "ok:" or "FAILED:"; gap() is a check that Wine's GDI+ is known to fail,
# and finish_checks exits 77 (skipped, with the reasons) when only such checks failed
# under Wine.
run_scenario() {
  local name=$1 tools=$2
  shift 2
  fixtures=$1 out=$2 mode=$3
  shift 3
  [ "${1:-}" = "--" ] || { echo "$name: no command after --"; exit 2; }
  shift
  local tool
  for tool in $tools; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed"; exit 1; }
  done
  on_wine=0
  case " $* " in *wine-run*) on_wine=1 ;; esac
  refs=$out-references
  rm -rf "$out" "$refs"; mkdir -p "$out" "$refs"
  "$@" || exit $?
}

status=0
gaps=()
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*"; status=1; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
gap() { local reason=$1 what=$2; shift 2; if "$@"; then pass "$what"; else echo "FAILED: $what"; gaps+=("$reason"); fi; }
finish_checks() {
  [ $status != 0 ] || [ ${#gaps[@]} = 0 ] && exit $status
  if [ $on_wine = 1 ]; then
    printf 'skipped: %s\n' "$(printf '%s\n' "${gaps[@]}" | sort -u | paste -sd ';' | sed 's/;/; /g')"
    exit 77
  fi
  exit 1
}

size_is() { [ "$(identify -format '%wx%h' "$1" 2>/dev/null | head -c 20)" = "$2" ]; }
# dpi_is FILE X [Y]: the resolutions in pixels per inch, rounded; Y is X when not given.
dpi_is() {
  local x y
  read -r x y <<<"$(identify -units PixelsPerInch -format '%x %y\n' "$1" 2>/dev/null | head -1)"
  [ -n "${y:-}" ] && [ "$(printf '%.0f' "$x")" = "$2" ] && [ "$(printf '%.0f' "$y")" = "${3:-$2}" ]
}
only_bw() { [ -z "$(convert "$1" -depth 8 -unique-colors txt:- | tail -n +2 | grep -v -E '#(000000|FFFFFF)( |$)')" ]; }
only_grey() { [ -z "$(convert "$1" -colorspace sRGB -depth 8 -unique-colors txt:- | tail -n +2 | grep -v -E '#(..)\1\1( |$)')" ]; }
tiff_field() { tiffinfo "$1" 2>/dev/null | grep -q -E "$2"; }
tiff_bits() { tiff_field "$1" "Bits/Sample: $2\$" && tiff_field "$1" "Samples/Pixel: $3\$"; }
absent() { [ ! -e "$1" ]; }
