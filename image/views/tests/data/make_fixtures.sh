#!/bin/sh
# Remakes the small pictures of the view and dialog tests with Debian's tools (netpbm,
# libjpeg-turbo-progs, imagemagick). Run from this folder.
set -eu
IM=/usr/bin/convert
# A 64 x 48 picture: a red block at the top-left on a horizontal gradient.
python3 - <<'PY'
w, h = 64, 48
rows = []
for y in range(h):
    for x in range(w):
        r, g, b = (255, 0, 0) if x < 16 and y < 16 else (x * 4, 128, 255 - x * 4)
        rows += [r, g, b]
open("photo.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + bytes(rows))
PY
cjpeg -quality 90 photo.ppm > photo.jpg
cjpeg -quality 90 -progressive photo.ppm > progressive.jpg
# A 40 x 30 PNG, left half opaque blue, right half fully transparent.
$IM -size 40x30 xc:none -fill blue -draw "rectangle 0,0 19,29" alpha.png
$IM photo.ppm photo.gif
# The first 200 bytes of the JPEG: a header and no picture.
head -c 200 photo.jpg > broken.jpg
rm photo.ppm
# A two-frame animation (red, then blue) and a five-frame Motion-JPEG video of ffmpeg's test pattern.
$IM -delay 10 -size 48x32 xc:red xc:blue -loop 0 anim2.gif
ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=5 -t 1 -c:v mjpeg -y mjpeg.avi
# A 320 x 240 JPEG (red to blue) carrying a 40 x 30 green EXIF thumbnail.
$IM -size 320x240 gradient:red-blue big.ppm
cjpeg -quality 60 big.ppm > exifthumb.jpg
$IM -size 40x30 xc:lime small.ppm
cjpeg small.ppm > exifthumb-thumb.jpg
exiv2 -it exifthumb.jpg
rm big.ppm small.ppm exifthumb-thumb.jpg
# An MS Video 1 video (the size a multiple of 4, as the coding wants) and a placeable metafile of
# 200 x 100 pixels: a red rectangle top left, a blue ellipse bottom left, a green triangle bottom right
# (written record by record: no Debian tool writes one).
ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=5 -t 1 -c:v msvideo1 -y msvideo1.avi
python3 - <<'PY'
import struct
def rec(fn, *params):
    return struct.pack("<IH", 3 + len(params), fn) + struct.pack("<%dh" % len(params), *params)
body = b"".join([
    rec(0x020B, 0, 0), rec(0x020C, 1500, 3000),
    rec(0x02FC, 0, 0x00FF, 0, 0), rec(0x02FA, 5, 0, 0, 0, 0), rec(0x012D, 0), rec(0x012D, 1),
    rec(0x041B, 750, 1500, 0, 0),
    rec(0x02FC, 0, 0, 0x00FF, 0), rec(0x012D, 2), rec(0x0418, 1500, 1500, 750, 0),
    rec(0x02FC, 0, -256, 0, 0), rec(0x012D, 3), rec(0x0324, 3, 1500, 750, 3000, 750, 3000, 1500),
    rec(0x0000)])
header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 4, 10, 0)
placeable = struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, 3000, 1500, 1440, 0, 0)
open("shapes.wmf", "wb").write(placeable + header + body)
PY
