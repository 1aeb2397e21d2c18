#!/usr/bin/env bash
# Draws the companion app's own pictures under assets/Textures/App/: the splash card, the four
# frames of the curtain splash, the waiting ring, the swipe hint and the stand-in cards shown for a
# clue or a vote option without a picture. The PNGs are committed; rerun this only to change them.
# Needs ImageMagick (scripts/install-deps.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
fonts=/usr/share/fonts/truetype/dejavu
serif="$fonts/DejaVuSerif-Bold.ttf"
serifItalic="$fonts/DejaVuSerif-Italic.ttf"
out="$root/assets/Textures/App"
mkdir -p "$out"
gold="#e8be5c"
plum="#2a1030"
night="#0e0d12"
crimson="#8a1426"

# Splash: a gold comedy mask over the show's name on a dark stage, lit from above.
convert -size 1080x1920 "radial-gradient:#3a1a40-$night" \
  -fill "$gold" -stroke none \
  -draw "path 'M 300,640 Q 540,520 780,640 Q 800,800 660,830 Q 590,845 540,760 Q 490,845 420,830 Q 280,800 300,640 Z'" \
  -fill "$night" -draw "ellipse 430,690 60,34 0,360 ellipse 650,690 60,34 0,360" \
  -stroke "$gold" -strokewidth 8 -draw "line 300,640 230,760 line 780,640 850,760" -stroke none \
  -fill "$gold" -font "$serif" -pointsize 150 -gravity north -annotate +0+960 "Zevarinte" \
  -fill "#d8d0c4" -font "$serifItalic" -pointsize 56 -annotate +0+1150 "un'indagine all'opera" \
  -fill "$gold" -draw "rectangle 390,1260 690,1266" \
  +dither -colors 96 -define png:compression-level=9 -strip "$out/splash.png"
echo "wrote assets/Textures/App/splash.png"

# Curtain splash: the red curtain opens in four steps on the mask.
for k in 1 2 3 4; do
  gap=$(( (k - 1) * 170 ))
  left=$(( 540 - gap / 2 )); right=$(( 540 + gap / 2 ))
  convert -size 1080x1080 "xc:$night" \
    -fill "$gold" -draw "path 'M 330,470 Q 540,380 750,470 Q 765,610 645,635 Q 585,648 540,575 Q 495,648 435,635 Q 315,610 330,470 Z'" \
    -fill "$night" -draw "ellipse 445,515 52,30 0,360 ellipse 635,515 52,30 0,360" \
    -fill "$crimson" -draw "rectangle 0,0 $left,1080 rectangle $right,0 1080,1080" \
    -fill "#6a0e1c" -draw "rectangle $(( left - 40 )),0 $(( left - 20 )),1080 rectangle $(( right + 20 )),0 $(( right + 40 )),1080" \
    -fill "$gold" -draw "rectangle 0,0 1080,60" \
    -strip "$out/intro_$k.png"
  echo "wrote assets/Textures/App/intro_$k.png"
done

# Waiting ring: white, so the app tints it; a circle with its top-left quarter cut away.
convert -size 256x256 xc:none -fill none -stroke white -strokewidth 28 -draw "circle 128,128 128,24" \
  \( -size 256x256 xc:none -fill white -draw "polygon 128,128 128,0 0,0 0,128" \) -compose DstOut -composite \
  -strip "$out/spinner.png"
echo "wrote assets/Textures/App/spinner.png"

# Swipe hint: a touch point with its ripple and an arrow pointing left, white on clear.
convert -size 320x200 xc:none -fill white -stroke none \
  -draw "circle 230,70 230,100" -fill none -stroke white -strokewidth 6 -draw "circle 230,70 230,126" \
  -fill none -stroke white -strokewidth 14 -draw "line 160,70 36,70" -draw "line 70,30 30,70" -draw "line 30,70 70,110" \
  -strip "$out/swipe.png"
echo "wrote assets/Textures/App/swipe.png"

# Stand-ins: a clue or an option whose own picture is missing shows a question mark card.
convert -size 512x512 "xc:$plum" \
  -fill none -stroke "$gold" -strokewidth 14 -draw "roundrectangle 20,20 491,491 40,40" -stroke none \
  -fill "$gold" -font "$serif" -pointsize 300 -gravity center -annotate +0-20 "?" \
  -strip "$out/clue_unknown.png"
echo "wrote assets/Textures/App/clue_unknown.png"
convert -size 512x512 "xc:#24222c" \
  -fill none -stroke "#8a8496" -strokewidth 12 -draw "roundrectangle 24,24 487,487 36,36" -stroke none \
  -fill "#8a8496" -font "$serif" -pointsize 260 -gravity center -annotate +0-10 "?" \
  -strip "$out/option_unknown.png"
echo "wrote assets/Textures/App/option_unknown.png"
