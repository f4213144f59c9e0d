#!/usr/bin/env bash
# Registration of the test control with regsvr32, checked key by key with reg query:
# the standard keys with their values and nothing more, unregistration removing exactly
# them (also when the type library is already gone, and leaving a ProgID that names
# another class), and a module without its type library registering no class at all.
#   registration-test.sh Z:/path/oletestctl.dll Z:/path/oletestctl_notlb.dll
# Runs in the prepared prefix, where the prefix set-up registered the control; leaves
# it registered again.
set -u
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
control=$1
notlb=$2
path=${control//\//\\}

clsid='{1d75f50e-af85-4bad-bdda-644fd9dec77a}'
page='{3b2a789d-30e0-424b-8382-e7e31f68e374}'
lib='{754faa94-a89a-4de1-a59a-c275b556a912}'
dispatch='{1260cc59-a25c-4bb3-b2bf-836b89564f7e}'
events='{cd615567-9d22-4a2d-b993-55a12bfd4c86}'
progid='OleTest.OleTestCtrl.1'

status=0
fail() { echo "FAILED: $*"; status=1; }
run() { "$tools/wine-run" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# The values under HKCR\$1 as lines "key|name|data": keys in lower case relative to
# HKEY_CLASSES_ROOT, "(Default)" for the default value.
values() {
  run reg query "HKCR\\$1" /s | awk -v FS='    ' '
    /^HKEY_/ { key = tolower($0); sub(/^hkey_classes_root\\/, "", key); next }
    /^    [^ ]/ { print key "|" $2 "|" $4 }'
}
subkeys() { run reg query "HKCR\\$1" /s | grep -c '^HKEY_'; }
exists() { run reg query "HKCR\\$1" >/dev/null; }

# One table row: key|name|expected data.
check_value() {
  local key=$1 name=$2 want=$3 got
  got=$(K=${key,,} N=$name awk -F'|' '$1 == ENVIRON["K"] && $2 == ENVIRON["N"] { print $3; exit }' <<<"$all")
  if [ "${got,,}" = "${want,,}" ]; then
    echo "ok: $key [$name] = $got"
  else
    fail "$key [$name] is '${got}', expected '$want'"
  fi
}

all=$(for key in "CLSID\\$clsid" "CLSID\\$page" "$progid" "TypeLib\\$lib" "Interface\\$dispatch" \
                 "Interface\\$events"; do values "$key"; done)
while IFS='|' read -r key name want; do
  check_value "$key" "$name" "$want"
done <<TABLE
CLSID\\$clsid|(Default)|Class library test control
CLSID\\$clsid\\InprocServer32|(Default)|$path
CLSID\\$clsid\\InprocServer32|ThreadingModel|Apartment
CLSID\\$clsid\\ProgID|(Default)|$progid
CLSID\\$clsid\\Control|(Default)|
CLSID\\$clsid\\MiscStatus|(Default)|0
CLSID\\$clsid\\MiscStatus\\1|(Default)|131473
CLSID\\$clsid\\ToolboxBitmap32|(Default)|$path, 1
CLSID\\$clsid\\TypeLib|(Default)|$lib
CLSID\\$clsid\\Version|(Default)|1.0
$progid|(Default)|Class library test control
$progid\\CLSID|(Default)|$clsid
CLSID\\$page|(Default)|Class library test control property page
CLSID\\$page\\InprocServer32|(Default)|$path
CLSID\\$page\\InprocServer32|ThreadingModel|Apartment
TypeLib\\$lib\\1.0|(Default)|Class library test control
TypeLib\\$lib\\1.0\\409\\win64|(Default)|$path
Interface\\$dispatch|(Default)|_DOleTest
Interface\\$events|(Default)|_DOleTestEvents
TABLE

# Nothing but the standard keys: the class key and its 8 subkeys, the page and its server.
n=$(subkeys "CLSID\\$clsid")
[ "$n" = 9 ] && echo "ok: the class has its 8 subkeys" || fail "the class key has $((n - 1)) subkeys, expected 8"
n=$(subkeys "CLSID\\$page")
[ "$n" = 2 ] && echo "ok: the page has only its server" || fail "the page key has $((n - 1)) subkeys, expected 1"

gone() {
  local what=$1
  for key in "CLSID\\$clsid" "CLSID\\$page" "$progid" "TypeLib\\$lib" "Interface\\$dispatch" "Interface\\$events"; do
    if exists "$key"; then fail "$what: HKCR\\$key is still there"; else echo "ok: $what: HKCR\\$key is gone"; fi
  done
}

# The library is registered for locale 409 only; unregistering must still remove it.
run regsvr32 /s /u "$control" || fail "regsvr32 /u failed"
gone "unregistered"
run regsvr32 /s /u "$control" || fail "unregistering what is not registered failed"

run regsvr32 /s "$control" || fail "registering again failed"
run reg delete "HKCR\\TypeLib\\$lib" /f >/dev/null || fail "could not remove the type library's key"
run regsvr32 /s /u "$control" || fail "regsvr32 /u without the type library failed"
gone "unregistered without its type library"

# A ProgID that another class took over stays.
run regsvr32 /s "$control" || fail "registering again failed"
run reg add "HKCR\\$progid\\CLSID" /ve /d '{00000000-0000-0000-0000-00000000cafe}' /f >/dev/null
run regsvr32 /s /u "$control" || fail "regsvr32 /u failed"
if exists "$progid"; then echo "ok: the taken-over ProgID stays"; else fail "the taken-over ProgID was removed"; fi
run reg delete "HKCR\\$progid" /f >/dev/null
if exists "CLSID\\$clsid"; then fail "the class key stayed"; else echo "ok: the class key went"; fi

# Without its type library a module registers no class.
if run regsvr32 /s "$notlb"; then fail "registering the module without a type library succeeded"; fi
for key in 'CLSID\{1c383f98-e215-401a-956c-9e7ae7e848d6}' 'CLSID\{d08b3345-4eae-48b2-a468-960da6d083af}' \
           'OleTest.NoTypeLibCtrl.1'; do
  if exists "$key"; then fail "the failed registration wrote HKCR\\$key"; else echo "ok: no HKCR\\$key"; fi
done

run regsvr32 /s "$control" || fail "registering the control for the other tests failed"
[ $status = 0 ] && echo "registration checks passed"
exit $status
