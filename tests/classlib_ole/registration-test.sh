#!/usr/bin/env bash
# Registration of the test control with regsvr32, checked key by key with reg query:
# the standard keys with their values and nothing more, unregistration removing exactly
# them (also when the type library is already gone, and leaving a ProgID that names
# another class), and a module without its type library registering no class at all.
#   registration-test.sh Z:/path/oletestctl.dll Z:/path/oletestctl_notlb.dll
# Runs in the prepared prefix, where the prefix set-up registered the control; leaves
# it registered again.
set -u
source "$(dirname "$0")/../com_support/reg-table.sh"
control=$1
notlb=$2
path=${control//\//\\}

clsid='{1d75f50e-af85-4bad-bdda-644fd9dec77a}'
page='{3b2a789d-30e0-424b-8382-e7e31f68e374}'
lib='{754faa94-a89a-4de1-a59a-c275b556a912}'
dispatch='{1260cc59-a25c-4bb3-b2bf-836b89564f7e}'
events='{cd615567-9d22-4a2d-b993-55a12bfd4c86}'
progid='OleTest.OleTestCtrl.1'
keys=("CLSID\\$clsid" "CLSID\\$page" "$progid" "TypeLib\\$lib" "Interface\\$dispatch" "Interface\\$events")

reg_check_table "${keys[@]}" <<TABLE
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
reg_expect_subkeys "CLSID\\$clsid" 8 "the class"
reg_expect_subkeys "CLSID\\$page" 1 "the page"

# The library is registered for locale 409 only; unregistering must still remove it.
reg_run regsvr32 /s /u "$control" || reg_fail "regsvr32 /u failed"
reg_expect_gone "unregistered" "${keys[@]}"
reg_run regsvr32 /s /u "$control" || reg_fail "unregistering what is not registered failed"

reg_run regsvr32 /s "$control" || reg_fail "registering again failed"
reg_run reg delete "HKCR\\TypeLib\\$lib" /f >/dev/null || reg_fail "could not remove the type library's key"
reg_run regsvr32 /s /u "$control" || reg_fail "regsvr32 /u without the type library failed"
reg_expect_gone "unregistered without its type library" "${keys[@]}"

# A ProgID that another class took over stays.
reg_run regsvr32 /s "$control" || reg_fail "registering again failed"
reg_run reg add "HKCR\\$progid\\CLSID" /ve /d '{00000000-0000-0000-0000-00000000cafe}' /f >/dev/null
reg_run regsvr32 /s /u "$control" || reg_fail "regsvr32 /u failed"
if reg_exists "$progid"; then reg_ok "the taken-over ProgID stays"; else reg_fail "the taken-over ProgID was removed"; fi
reg_run reg delete "HKCR\\$progid" /f >/dev/null
reg_expect_gone "the class key went" "CLSID\\$clsid"

# Without its type library a module registers no class.
if reg_run regsvr32 /s "$notlb"; then reg_fail "registering the module without a type library succeeded"; fi
reg_expect_gone "the failed registration wrote nothing" 'CLSID\{1c383f98-e215-401a-956c-9e7ae7e848d6}' \
  'CLSID\{d08b3345-4eae-48b2-a468-960da6d083af}' 'OleTest.NoTypeLibCtrl.1'

reg_run regsvr32 /s "$control" || reg_fail "registering the control for the other tests failed"
[ $reg_status = 0 ] && echo "registration checks passed"
exit $reg_status
