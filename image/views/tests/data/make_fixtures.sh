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
