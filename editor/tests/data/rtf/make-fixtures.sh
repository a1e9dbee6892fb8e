#!/bin/sh
# Regenerates the RTF fixtures written by other programs and their plain-text references:
# LibreOffice writes styled.html as RTF, pandoc writes styled.md as RTF, and LibreOffice's own text
# export of each RTF file is the text the reader must give. Needs libreoffice-writer-nogui and pandoc.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp"
soffice --headless --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$tmp" styled.html >/dev/null
cp "$tmp/styled.rtf" libreoffice.rtf
pandoc -s -f markdown -t rtf -o pandoc.rtf styled.md
for f in libreoffice pandoc; do
    soffice --headless --convert-to 'txt:Text (encoded):UTF8' --outdir "$tmp" "$f.rtf" >/dev/null
    cp "$tmp/$f.txt" "$f.txt"
done
