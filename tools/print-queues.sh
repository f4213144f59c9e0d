#!/usr/bin/env bash
# Makes the two PDF print queues the printing tests print to, and starts the print
# scheduler when no service manager runs it:
#   ScannerA4      A4, the system's default printer
#   ScannerLetter  Letter
#   ScannerRefusing  A4, refusing every job, as a stopped queue does
# Each queue writes its jobs as PDF files (TITLE-job_N.pdf) into its own folder,
# /var/spool/cups-pdf/QUEUE. Wine lists every queue through its PostScript driver.
# Running it again changes nothing. Exits 77, saying why, when the scheduler or the PDF
# back end is not installed (tools/setup.sh installs both).
#   tools/print-queues.sh           set up
#   tools/print-queues.sh --check   only tell whether both queues are ready (0, or 77)
set -u
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
queues=(ScannerA4:A4 ScannerLetter:Letter ScannerRefusing:A4)
refusing=ScannerRefusing
spool=/var/spool/cups-pdf
ppd=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd

skip() { echo "print-queues: skipped: $*"; exit 77; }

ready() {
  lpstat -r 2>/dev/null | grep -q "scheduler is running" || return 1
  for entry in "${queues[@]}"; do
    lpstat -v "${entry%%:*}" 2>/dev/null | grep -q "cups-pdf:/${entry%%:*}" || return 1
  done
  lpstat -a "$refusing" 2>/dev/null | grep -q "not accepting" || return 1
}

if [ "${1:-}" = "--check" ]; then
  command -v lpstat >/dev/null || skip "no print scheduler (cups) is installed"
  ready || skip "the print scheduler is not running or the queues ${queues[*]%%:*} are missing (tools/print-queues.sh)"
  exit 0
fi

command -v cupsd >/dev/null && command -v lpadmin >/dev/null || skip "no print scheduler (cups) is installed"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "the PDF queue back end (printer-driver-cups-pdf) is not installed"
confdir=/etc/cups
[ -f "$confdir/cups-pdf.conf" ] || skip "$confdir/cups-pdf.conf is missing"

exec 9>"${TMPDIR:-/tmp}/scanner-print-queues.lock"
flock 9

if ! lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
  if [ -d /run/systemd/system ]; then
    $SUDO systemctl start cups
  else
    $SUDO cupsd   # it detaches itself
  fi
  for _ in $(seq 50); do
    lpstat -r 2>/dev/null | grep -q "scheduler is running" && break
    sleep 0.2
  done
  lpstat -r 2>/dev/null | grep -q "scheduler is running" || { echo "print-queues: the scheduler did not start"; exit 1; }
fi

for entry in "${queues[@]}"; do
  queue=${entry%%:*} size=${entry#*:}
  out=$spool/$queue
  $SUDO mkdir -p "$out"
  $SUDO chmod 1777 "$out"
  # cups-pdf reads cups-pdf-QUEUE.conf for the device cups-pdf:/QUEUE.
  conf="Out $out
AnonDirName $out"
  if [ "$(cat "$confdir/cups-pdf-$queue.conf" 2>/dev/null)" != "$conf" ]; then
    printf '%s\n' "$conf" | $SUDO tee "$confdir/cups-pdf-$queue.conf" >/dev/null
  fi
  if ! lpstat -v "$queue" 2>/dev/null | grep -q "cups-pdf:/$queue"; then
    # lpadmin warns that printer drivers are deprecated; the queue works.
    $SUDO lpadmin -p "$queue" -v "cups-pdf:/$queue" -E -m "$ppd" -o "PageSize=$size" 2>/dev/null ||
      { echo "print-queues: lpadmin could not make $queue"; exit 1; }
  fi
done
lpstat -a "$refusing" 2>/dev/null | grep -q "not accepting" || $SUDO cupsreject "$refusing"
[ "$(lpstat -d 2>/dev/null)" = "system default destination: ScannerA4" ] || $SUDO lpadmin -d ScannerA4
ready || { echo "print-queues: the queues are not ready"; exit 1; }
echo "print-queues: ready: ${queues[*]%%:*} (default ScannerA4), output in $spool/QUEUE"
