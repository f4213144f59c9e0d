# shellcheck shell=bash
# Writes a PDF file object by object with exact xref offsets; sourced by the fixture
# scripts that build their documents by hand.
#   pdf_start FILE VERSION       starts FILE with the header %PDF-VERSION and a binary
#                                comment line
#   pdf_obj <<<BODY              appends the next object, numbered from 1, its body text
#                                read from stdin (trailing newlines dropped)
#   pdf_stream DICT_ENTRIES FILE appends the next object as a stream of FILE's bytes, its
#                                dictionary DICT_ENTRIES (may be empty) and /Length
#   pdf_finish ROOT [INFO]       appends the xref table and the trailer naming object
#                                ROOT as /Root and, if given, object INFO as /Info
# One file at a time: the functions keep the file and the objects' offsets in
# pdf_file and pdf_offsets.

pdf_start() { # FILE VERSION
  pdf_file=$1
  pdf_offsets=()
  printf '%%PDF-%s\n%%\xe2\xe3\xcf\xd3\n' "$2" >"$pdf_file"
}

pdf_obj() { # body on stdin
  local body
  body=$(cat)
  pdf_offsets+=("$(stat -c %s "$pdf_file")")
  printf '%d 0 obj\n%s\nendobj\n' "${#pdf_offsets[@]}" "$body" >>"$pdf_file"
}

pdf_stream() { # DICT_ENTRIES FILE
  pdf_offsets+=("$(stat -c %s "$pdf_file")")
  {
    printf '%d 0 obj\n<< %s/Length %d >>\nstream\n' "${#pdf_offsets[@]}" "${1:+$1 }" "$(stat -c %s "$2")"
    cat "$2"
    printf '\nendstream\nendobj\n'
  } >>"$pdf_file"
}

pdf_finish() { # ROOT [INFO]
  local xref o size=$(( ${#pdf_offsets[@]} + 1 ))
  xref=$(stat -c %s "$pdf_file")
  {
    printf 'xref\n0 %d\n0000000000 65535 f \n' "$size"
    for o in "${pdf_offsets[@]}"; do printf '%010d 00000 n \n' "$o"; done
    printf 'trailer\n<< /Size %d /Root %d 0 R%s >>\nstartxref\n%d\n%%%%EOF\n' \
      "$size" "$1" "${2:+ /Info $2 0 R}" "$xref"
  } >>"$pdf_file"
}
