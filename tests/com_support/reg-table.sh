# Registry checks for the registration scripts, which source this file: HKEY_CLASSES_ROOT
# of the test prefix read with reg, checked against tables of key|name|data rows, and the
# keys every control of the class library registers. Failures are printed and set
# reg_status, which reg_exit ends the script with.
reg_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)
reg_status=0

reg_fail() { echo "FAILED: $*"; reg_status=1; }
reg_ok() { echo "ok: $*"; }
# A Windows program run in the prefix, its output without carriage returns; its exit code.
reg_run() { "$reg_tools/wine-run" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# The values under HKCR\$1 as lines "key|name|data": keys in lower case relative to
# HKEY_CLASSES_ROOT, "(Default)" for the default value.
reg_values() {
  reg_run reg query "HKCR\\$1" /s | awk -v FS='    ' '
    /^HKEY_/ { key = tolower($0); sub(/^hkey_classes_root\\/, "", key); next }
    /^    [^ ]/ { print key "|" $2 "|" $4 }'
}
reg_exists() { reg_run reg query "HKCR\\$1" >/dev/null; }
# The number of subkeys of HKCR\$1, deep.
reg_subkey_count() { reg_run reg query "HKCR\\$1" /s | grep '^HKEY_' | grep -vixFc "HKEY_CLASSES_ROOT\\$1"; }
# The direct subkeys of HKCR\$1 ($1 empty: of the root), lower case, relative to the root.
reg_children() {
  local key=HKCR${1:+\\$1}
  reg_run reg query "$key" | awk '/^HKEY_/ { print tolower($0) }' | sed 's/^hkey_classes_root\\//' |
    grep -vixF -- "${1:-hkey_classes_root}"
}

# reg_check_table KEY... <<TABLE
# Each row "key|name|data" of the input must be a value under one of the KEYs, with that
# data; keys and data compare without regard to case, and a missing value fails.
reg_check_table() {
  local all key name want got
  all=$(for key in "$@"; do reg_values "$key"; done)
  while IFS='|' read -r key name want; do
    [ -n "$key" ] || continue
    got=$(K=${key,,} N=$name awk -F'|' '$1 == ENVIRON["K"] && $2 == ENVIRON["N"] { print "+" $3; exit }' <<<"$all")
    if [ -z "$got" ]; then
      reg_fail "$key [$name] is missing, expected '$want'"
    elif [ "${got:1}" = "$want" ] || [ "${got,,}" = "+${want,,}" ]; then
      reg_ok "$key [$name] = ${got:1}"
    else
      reg_fail "$key [$name] is '${got:1}', expected '$want'"
    fi
  done
}

# reg_expect_subkeys KEY N WHAT: HKCR\KEY has exactly N subkeys, deep.
reg_expect_subkeys() {
  local n
  n=$(reg_subkey_count "$1")
  if [ "$n" = "$2" ]; then reg_ok "$3: HKCR\\$1 has exactly $2 subkeys"; else reg_fail "$3: HKCR\\$1 has $n subkeys, expected $2"; fi
}

# reg_expect_gone WHAT KEY...: none of the keys exists.
reg_expect_gone() {
  local what=$1 key
  shift
  for key in "$@"; do
    if reg_exists "$key"; then reg_fail "$what: HKCR\\$key is still there"; else reg_ok "$what: HKCR\\$key is gone"; fi
  done
}

# reg_snapshot ROOT...: the direct subkeys of each ROOT ("" for HKCR itself), sorted.
reg_snapshot() {
  local root
  for root in "$@"; do reg_children "$root"; done | sort
}

# reg_expect_changed WHAT BEFORE AFTER REMOVED...: two snapshots differ by exactly the
# REMOVED keys (lower case): those went, nothing else went and nothing came.
reg_expect_changed() {
  local what=$1 before=$2 after=$3 went came want
  shift 3
  went=$(comm -23 <(printf '%s\n' "$before") <(printf '%s\n' "$after"))
  came=$(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after"))
  want=$(printf '%s\n' "$@" | tr '[:upper:]' '[:lower:]' | sort)
  if [ "$went" = "$want" ]; then reg_ok "$what removed exactly its $# keys"; else
    reg_fail "$what removed:" $went "expected:" $want; fi
  if [ -z "$came" ]; then reg_ok "$what added nothing"; else reg_fail "$what added:" $came; fi
}

# reg_control MODULE CLSID PAGE_CLSID LIB DISPATCH_IID EVENTS_IID PROGID: the control the
# reg_check_control checks are about (its module as Z:/..., identifiers in lower case).
# Sets reg_module, reg_path (the module as the registry holds it), reg_clsid, reg_page,
# reg_lib, reg_dispatch, reg_events, reg_progid and reg_keys, the keys its registration writes.
reg_control() {
  reg_module=$1 reg_path=${1//\//\\} reg_clsid=$2 reg_page=$3 reg_lib=$4 reg_dispatch=$5 reg_events=$6 reg_progid=$7
  reg_keys=("CLSID\\$reg_clsid" "CLSID\\$reg_page" "$reg_progid" "TypeLib\\$reg_lib" "Interface\\$reg_dispatch"
    "Interface\\$reg_events")
}

# reg_check_control CLASS_NAME PAGE_NAME LIB_NAME DISPATCH_NAME EVENTS_NAME: the control
# of reg_control is registered with the standard keys and values, and nothing more: the
# class key and its 16 subkeys (the 7 verbs under Verb among them), the page and its server.
reg_check_control() {
  local psdispatch='{00020420-0000-0000-c000-000000000046}' c=CLSID\\$reg_clsid p=CLSID\\$reg_page
  reg_check_table "${reg_keys[@]}" <<TABLE
$c|(Default)|$1
$c\\InprocServer32|(Default)|$reg_path
$c\\InprocServer32|ThreadingModel|Apartment
$c\\ProgID|(Default)|$reg_progid
$c\\Control|(Default)|
$c\\MiscStatus|(Default)|0
$c\\MiscStatus\\1|(Default)|131473
$c\\ToolboxBitmap32|(Default)|$reg_path, 1
$c\\TypeLib|(Default)|$reg_lib
$c\\Version|(Default)|1.0
$c\\Verb\\0|(Default)|&Edit,0,3
$c\\Verb\\-1|(Default)|&Show,0,1
$c\\Verb\\-2|(Default)|&Open,0,1
$c\\Verb\\-3|(Default)|&Hide,0,1
$c\\Verb\\-4|(Default)|&Activate,0,1
$c\\Verb\\-5|(Default)|Activate in &place,0,1
$c\\Verb\\-7|(Default)|&Properties...,0,2
$reg_progid|(Default)|$1
$reg_progid\\CLSID|(Default)|$reg_clsid
$p|(Default)|$2
$p\\InprocServer32|(Default)|$reg_path
$p\\InprocServer32|ThreadingModel|Apartment
TypeLib\\$reg_lib\\1.0|(Default)|$3
TypeLib\\$reg_lib\\1.0\\409\\win64|(Default)|$reg_path
Interface\\$reg_dispatch|(Default)|$4
Interface\\$reg_dispatch\\ProxyStubClsid32|(Default)|$psdispatch
Interface\\$reg_dispatch\\TypeLib|(Default)|$reg_lib
Interface\\$reg_dispatch\\TypeLib|Version|1.0
Interface\\$reg_events|(Default)|$5
Interface\\$reg_events\\ProxyStubClsid32|(Default)|$psdispatch
Interface\\$reg_events\\TypeLib|(Default)|$reg_lib
Interface\\$reg_events\\TypeLib|Version|1.0
TABLE
  reg_expect_subkeys "$c" 16 "the class"
  reg_expect_subkeys "$p" 1 "the page"
}

# Ends the script with the checks' result.
reg_exit() {
  [ $reg_status = 0 ] && echo "registration checks passed"
  exit $reg_status
}
