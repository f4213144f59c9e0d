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
reg_control "$1" '{1d75f50e-af85-4bad-bdda-644fd9dec77a}' '{3b2a789d-30e0-424b-8382-e7e31f68e374}' \
  '{754faa94-a89a-4de1-a59a-c275b556a912}' '{1260cc59-a25c-4bb3-b2bf-836b89564f7e}' \
  '{cd615567-9d22-4a2d-b993-55a12bfd4c86}' 'OleTest.OleTestCtrl.1'
notlb=$2

reg_check_control "Class library test control" "Class library test control property page" \
  "Class library test control" _DOleTest _DOleTestEvents

# The library is registered for locale 409 only; unregistering must still remove it.
reg_run regsvr32 /s /u "$reg_module" || reg_fail "regsvr32 /u failed"
reg_expect_gone "unregistered" "${reg_keys[@]}"
reg_run regsvr32 /s /u "$reg_module" || reg_fail "unregistering what is not registered failed"

reg_run regsvr32 /s "$reg_module" || reg_fail "registering again failed"
reg_run reg delete "HKCR\\TypeLib\\$reg_lib" /f >/dev/null || reg_fail "could not remove the type library's key"
reg_run regsvr32 /s /u "$reg_module" || reg_fail "regsvr32 /u without the type library failed"
reg_expect_gone "unregistered without its type library" "${reg_keys[@]}"

# A ProgID that another class took over stays.
reg_run regsvr32 /s "$reg_module" || reg_fail "registering again failed"
reg_run reg add "HKCR\\$reg_progid\\CLSID" /ve /d '{00000000-0000-0000-0000-00000000cafe}' /f >/dev/null
reg_run regsvr32 /s /u "$reg_module" || reg_fail "regsvr32 /u failed"
if reg_exists "$reg_progid"; then reg_ok "the taken-over ProgID stays"; else reg_fail "the taken-over ProgID was removed"; fi
reg_run reg delete "HKCR\\$reg_progid" /f >/dev/null
reg_expect_gone "the class key went" "CLSID\\$reg_clsid"

# Without its type library a module registers no class.
if reg_run regsvr32 /s "$notlb"; then reg_fail "registering the module without a type library succeeded"; fi
reg_expect_gone "the failed registration wrote nothing" 'CLSID\{1c383f98-e215-401a-956c-9e7ae7e848d6}' \
  'CLSID\{d08b3345-4eae-48b2-a468-960da6d083af}' 'OleTest.NoTypeLibCtrl.1'

reg_run regsvr32 /s "$reg_module" || reg_fail "registering the control for the other tests failed"
reg_exit
