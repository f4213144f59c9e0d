#!/usr/bin/env bash
# Registration of scanner.ocx with regsvr32, checked key by key with reg query: the
# control's class, its ProgID, the property page, the type library and its two
# interfaces with their values, and nothing more; unregistration removing exactly those
# keys; registration again, which leaves the control registered for the other tests.
#   registration-test.sh Z:/path/scanner.ocx
# Runs in the prepared prefix, where the prefix set-up registered the control.
set -u
source "$(dirname "$0")/../../com_support/reg-table.sh"
reg_control "$1" '{e9ad4491-b02f-4f64-9348-725ad06cd953}' '{84e4ed1f-50bc-4f00-93ce-aedd978258e0}' \
  '{45a4187a-803e-4ca9-844a-6c4210e29014}' '{897bb3e4-b2f0-4427-8215-f65f5f1a2704}' \
  '{5e0e840a-3a4c-4aec-97fc-19dddff75785}' 'SCANNER.ScannerCtrl.1'

check_registered() {
  reg_check_control "Scanner Control" "Scanner Control Property Page" "Scanner document scanning control" \
    _DScanner _DScannerEvents
  if reg_exists 'PARVEX.ParvexPropPage.1'; then reg_fail "the property page has a ProgID key"; else
    reg_ok "the property page has no ProgID key"; fi
}

roots=("" CLSID Interface TypeLib)
check_registered
before=$(reg_snapshot "${roots[@]}")
reg_run regsvr32 /s /u "$reg_module" || reg_fail "regsvr32 /u failed"
after=$(reg_snapshot "${roots[@]}")
reg_expect_changed "unregistering" "$before" "$after" "${reg_keys[@]}"

reg_run regsvr32 /s "$reg_module" || reg_fail "registering again failed"
again=$(reg_snapshot "${roots[@]}")
[ "$again" = "$before" ] && reg_ok "registering again restored the same keys" ||
  reg_fail "registering again gave other keys than the first registration"
check_registered
reg_exit
