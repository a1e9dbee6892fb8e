#!/bin/sh
# Remakes the odd pictures of the picker tests with Debian's tools (libjpeg-turbo-progs, imagemagick,
# ffmpeg, icoutils). Run from this folder.
set -eu
IM=/usr/bin/convert
djpeg -pnm photo.jpg > p.ppm
cjpeg -arithmetic p.ppm > sof9.jpg           # arithmetic-coded frame (SOF9)
cjpeg -quality 1 p.ppm > sof1.jpg            # 16-bit tables: an extended frame (SOF1)
$IM p.ppm -colorspace CMYK -quality 85 cmyk.jpg
$IM p.ppm -depth 16 deep16.png
$IM -delay 10 -size 48x32 xc:red xc:blue -loop 0 anim2.gif
$IM -delay 5 -size 48x32 xc:red xc:lime xc:blue xc:yellow xc:cyan xc:magenta -loop 0 anim6.gif
# Half-transparent red, stored with associated (premultiplied) alpha.
$IM -size 40x30 xc:'rgba(200,40,40,0.5)' -depth 8 -define tiff:alpha=associated assoc.tif
ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=5 -t 1 -c:v mjpeg -y mjpeg.avi
ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=5 -t 1 -c:v msvideo1 -y msvideo1.avi
# One bit a pixel through a two-entry palette: blue on the left, yellow on the right.
python3 - <<'PY'
import struct, zlib
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
row = bytes([0, 0x00, 0x00, 0x0F, 0xFF, 0xFF])
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 40, 30, 1, 3, 0, 0, 0))
png += chunk(b'PLTE', bytes([30, 90, 200, 250, 220, 40])) + chunk(b'IDAT', zlib.compress(row * 30)) + chunk(b'IEND', b'')
open('pal1.png', 'wb').write(png)
# A BMP of one bit a pixel whose palette holds white first: black (entry 1) on the left.
w, h, row = 40, 30, bytes([0xFF, 0xFF, 0xF0, 0x00, 0x00, 0, 0, 0])
pal = bytes([255, 255, 255, 0, 0, 0, 0, 0])
off = 14 + 40 + len(pal)
bmp = b'BM' + struct.pack('<IHHI', off + len(row) * h, 0, 0, off)
bmp += struct.pack('<IiiHHIIiiII', 40, w, h, 1, 1, 0, len(row) * h, 2835, 2835, 2, 2) + pal + row * h
open('pal1.bmp', 'wb').write(bmp)
PY
# A TIFF page in a compression the reader does not decode (Deflate).
$IM -size 8x8 xc:red -compress zip deflate.tif
# The first half of a PNG.
head -c 149 alpha.png > damaged.png
rm p.ppm
# One picture in each format a picker reads: 24 x 16 of (220, 190, 200), its left four columns
# transparent where the format can say so.
$IM -size 24x16 xc:'rgb(220,190,200)' -depth 8 plain.ppm
ALPHA="-alpha set -channel A -fx i<4?0:1 +channel"
$IM plain.ppm $ALPHA clear.gif
$IM plain.ppm $ALPHA -orient TopLeft TGA:clear.tga
$IM plain.ppm $ALPHA clear-icon.png
icotool -c -b 32 -o clear.ico clear-icon.png
$IM plain.ppm BMP3:plain.bmp
$IM plain.ppm PCX:plain.pcx
rm clear-icon.png
# A metafile: a copy of the one image/views/tests/data/make_fixtures.sh writes (red rectangle top left).
cp ../../../../image/views/tests/data/shapes.wmf shapes.wmf
