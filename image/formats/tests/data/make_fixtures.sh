#!/bin/sh
# Remakes the small fixtures of the format tests with Debian's tools (netpbm, libjpeg-turbo-progs,
# imagemagick, icoutils, libopenjp2-tools, exiv2). Run from this folder.
set -eu
IM=/usr/bin/convert
# A 24 x 16 gradient with a few saturated blocks.
python3 - <<'PY'
w, h = 24, 16
rows = []
for y in range(h):
    for x in range(w):
        r, g, b = x * 10, y * 15, (x * y) % 256
        if x < 4 and y < 4: r, g, b = 255, 0, 0
        rows += [r, g, b]
open("src.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + bytes(rows))
PY
cjpeg -quality 90 src.ppm > baseline.jpg
cjpeg -quality 90 -progressive src.ppm > progressive.jpg
cjpeg -quality 90 -grayscale src.ppm > grey.jpg
$IM src.ppm -colorspace CMYK -quality 90 ycck.jpg
# Plain Adobe CMYK (no transform): the tools write YCCK, so a few lines over libjpeg re-encode that file.
cat > cmyk.c <<'C'
#include <stdio.h>
#include <jpeglib.h>
int main(void) {
    struct jpeg_decompress_struct d; struct jpeg_compress_struct c; struct jpeg_error_mgr e1, e2;
    FILE *in = fopen("ycck.jpg", "rb"), *out = fopen("cmyk.jpg", "wb");
    d.err = jpeg_std_error(&e1); jpeg_create_decompress(&d); jpeg_stdio_src(&d, in); jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_CMYK; jpeg_start_decompress(&d);
    c.err = jpeg_std_error(&e2); jpeg_create_compress(&c); jpeg_stdio_dest(&c, out);
    c.image_width = d.output_width; c.image_height = d.output_height; c.input_components = 4; c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c); jpeg_set_colorspace(&c, JCS_CMYK); jpeg_set_quality(&c, 90, TRUE); jpeg_start_compress(&c, TRUE);
    JSAMPLE row[4 * 4096]; JSAMPROW r = row;
    while (d.output_scanline < d.output_height) { jpeg_read_scanlines(&d, &r, 1); jpeg_write_scanlines(&c, &r, 1); }
    jpeg_finish_compress(&c); jpeg_finish_decompress(&d); fclose(out); fclose(in); return 0;
}
C
cc -o cmyk cmyk.c -ljpeg && ./cmyk && rm cmyk cmyk.c
# Markers: a comment, IPTC (APP13) and EXIF (APP1).
cp baseline.jpg markers.jpg
exiv2 -q -M"set Iptc.Application2.Caption String A caption" -M"set Iptc.Application2.Keywords String kw1" \
      -M"set Exif.Image.Artist Ascii Someone" markers.jpg
wrjpgcom -comment "kept comment" markers.jpg > markers2.jpg && mv markers2.jpg markers.jpg
# One file per format the registry can recognise by content.
pnmtotiff src.ppm > src.tif 2>/dev/null
$IM src.ppm -endian MSB src_mm.tif
pnmquant 256 src.ppm 2>/dev/null | ppmtogif > src.gif 2>/dev/null
ppmtopcx src.ppm > src.pcx 2>/dev/null
ppmtobmp src.ppm > src.bmp 2>/dev/null
$IM src.ppm -resize 16x16! ico.png
icotool -c -o src.ico ico.png
icotool -c --cursor --hotspot-x=1 --hotspot-y=1 -o src.cur ico.png
rm ico.png
$IM src.ppm src.png
ppmtotga -rgb src.ppm > src.tga 2>/dev/null
ppmtopgm src.ppm > src.pgm
ppmtopgm src.ppm | pgmtopbm > src.pbm 2>/dev/null
opj_compress -n 2 -i src.ppm -o src.jp2 > /dev/null
opj_compress -n 2 -i src.ppm -o src.j2k > /dev/null
