#!/usr/bin/env bash
# Draws the banner and the program icon with ImageMagick. The results are committed; run this
# again only to change them (needs imagemagick and fonts-dejavu-core).
set -euo pipefail
cd "$(dirname "$0")/../assets"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
small=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Banner: 369 x 91, progressive JFIF JPEG.
convert -size 369x91 gradient:'#1d3557-#3a6ea5' \
  -fill '#f1c453' -draw 'roundrectangle 14,18 70,74 10,10' \
  -fill '#1d3557' -font "$font" -pointsize 40 -annotate +27+62 'Q' \
  -fill white -font "$font" -pointsize 30 -annotate +84+50 'Quillmarch' \
  -fill '#cfe3f7' -font "$small" -pointsize 13 -annotate +86+72 'Save editor for Game Dev Tycoon' \
  -strip -interlace JPEG -quality 90 -sampling-factor 2x2 banner.jpg

# Icon: a gold tile with a quill-like Q, in five sizes with alpha.
convert -size 256x256 xc:none \
  -fill '#1d3557' -draw 'roundrectangle 8,8 247,247 44,44' \
  -fill '#f1c453' -draw 'roundrectangle 28,28 227,227 34,34' \
  -fill '#1d3557' -font "$font" -pointsize 190 -gravity center -annotate +0+6 'Q' \
  -depth 8 -define png:color-type=6 icons/quillmarch-256.png
for size in 48 32 24 16; do
  convert icons/quillmarch-256.png -resize ${size}x${size} -depth 8 -define png:color-type=6 \
    icons/quillmarch-$size.png
done
# The .ico keeps the 256 image PNG-compressed and the small ones as 32-bit bitmaps.
convert icons/quillmarch-16.png icons/quillmarch-24.png icons/quillmarch-32.png \
  icons/quillmarch-48.png icons/quillmarch-256.png quillmarch.ico

# The banner for the Windows window's resources: a 24-bit bitmap.
convert banner.jpg -type truecolor BMP3:banner.bmp
