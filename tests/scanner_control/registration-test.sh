#!/usr/bin/env bash
# Registration of scanner.ocx with regsvr32, checked key by key with reg query: the
# control's class, its ProgID, the property page, the type library and its two
# interfaces with their values, and nothing more; unregistration removing exactly those
# keys; registration again, which leaves the control registered for the other tests.
#   registration-test.sh Z:/path/scanner.ocx
# Runs in the prepared prefix, where the prefix set-up registered the control.
set -u
source "$(dirname "$0")/../com_support/reg-table.sh"
control=$1
path=${control//\//\\}

clsid='{e9ad4491-b02f-4f64-9348-725ad06cd953}'
page='{84e4ed1f-50bc-4f00-93ce-aedd978258e0}'
lib='{45a4187a-803e-4ca9-844a-6c4210e29014}'
dispatch='{897bb3e4-b2f0-4427-8215-f65f5f1a2704}'
events='{5e0e840a-3a4c-4aec-97fc-19dddff75785}'
psdispatch='{00020420-0000-0000-c000-000000000046}'
progid='SCANNER.ScannerCtrl.1'
keys=("CLSID\\$clsid" "CLSID\\$page" "$progid" "TypeLib\\$lib" "Interface\\$dispatch" "Interface\\$events")

check_registered() {
  reg_check_table "${keys[@]}" <<TABLE
CLSID\\$clsid|(Default)|Scanner Control
CLSID\\$clsid\\InprocServer32|(Default)|$path
CLSID\\$clsid\\InprocServer32|ThreadingModel|Apartment
CLSID\\$clsid\\ProgID|(Default)|$progid
CLSID\\$clsid\\Control|(Default)|
CLSID\\$clsid\\MiscStatus|(Default)|0
CLSID\\$clsid\\MiscStatus\\1|(Default)|131473
CLSID\\$clsid\\ToolboxBitmap32|(Default)|$path, 1
CLSID\\$clsid\\TypeLib|(Default)|$lib
CLSID\\$clsid\\Version|(Default)|1.0
$progid|(Default)|Scanner Control
$progid\\CLSID|(Default)|$clsid
CLSID\\$page|(Default)|Scanner Control Property Page
CLSID\\$page\\InprocServer32|(Default)|$path
CLSID\\$page\\InprocServer32|ThreadingModel|Apartment
TypeLib\\$lib\\1.0|(Default)|Scanner document scanning control
TypeLib\\$lib\\1.0\\409\\win64|(Default)|$path
Interface\\$dispatch|(Default)|_DScanner
Interface\\$dispatch\\ProxyStubClsid32|(Default)|$psdispatch
Interface\\$dispatch\\TypeLib|(Default)|$lib
Interface\\$dispatch\\TypeLib|Version|1.0
Interface\\$events|(Default)|_DScannerEvents
Interface\\$events\\ProxyStubClsid32|(Default)|$psdispatch
Interface\\$events\\TypeLib|(Default)|$lib
Interface\\$events\\TypeLib|Version|1.0
TABLE
  # Nothing but the standard keys: the class key and its 8 subkeys, the page and its
  # server; a property page has no ProgID key.
  reg_expect_subkeys "CLSID\\$clsid" 8 "the class"
  reg_expect_subkeys "CLSID\\$page" 1 "the page"
  if reg_exists 'PARVEX.ParvexPropPage.1'; then reg_fail "the property page has a ProgID key"; else
    reg_ok "the property page has no ProgID key"; fi
}

roots=("" CLSID Interface TypeLib)
check_registered
before=$(reg_snapshot "${roots[@]}")
reg_run regsvr32 /s /u "$control" || reg_fail "regsvr32 /u failed"
after=$(reg_snapshot "${roots[@]}")
reg_expect_changed "unregistering" "$before" "$after" "CLSID\\$clsid" "CLSID\\$page" "$progid" "TypeLib\\$lib" \
  "Interface\\$dispatch" "Interface\\$events"

reg_run regsvr32 /s "$control" || reg_fail "registering again failed"
again=$(reg_snapshot "${roots[@]}")
[ "$again" = "$before" ] && reg_ok "registering again restored the same keys" ||
  reg_fail "registering again gave other keys than the first registration"
check_registered
[ $reg_status = 0 ] && echo "registration checks passed"
exit $reg_status
