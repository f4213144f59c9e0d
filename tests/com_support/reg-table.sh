# Registry checks for the registration scripts, which source this file: HKEY_CLASSES_ROOT
# of the test prefix read with reg, checked against tables of key|name|data rows.
# Failures are printed and set reg_status, which the script exits with.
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
