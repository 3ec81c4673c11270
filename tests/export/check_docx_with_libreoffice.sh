#!/usr/bin/env bash
# Opens the Word writer's fixtures in LibreOffice (headless) and reports the
# ones it rejects. Optional, not part of CI: needs a built test_export and
# LibreOffice Writer (Debian: libreoffice-writer-nogui).
#   tests/export/check_docx_with_libreoffice.sh [build-dir]
set -u
build=${1:-build}
soffice=$(command -v soffice || command -v libreoffice || true)
if [ -z "$soffice" ]; then
  echo "LibreOffice is not installed; nothing checked."
  exit 0
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
TP_DOCX_FIXTURE_DIR="$out/docx" QT_QPA_PLATFORM=offscreen \
  "$build/bin/test_export" --gtest_filter='DocxPackageTest.fixturesForOtherWordProcessors' >/dev/null || {
  echo "test_export failed to write the fixtures"; exit 1; }
failed=0
for docx in "$out"/docx/*.docx; do
  name=$(basename "$docx" .docx)
  "$soffice" --headless -env:UserInstallation="file://$out/profile" --convert-to pdf --outdir "$out/pdf" "$docx" \
    >"$out/$name.log" 2>&1
  if [ -s "$out/pdf/$name.pdf" ]; then
    echo "ok       $name"
  else
    echo "REJECTED $name"; cat "$out/$name.log"; failed=1
  fi
done
exit $failed
