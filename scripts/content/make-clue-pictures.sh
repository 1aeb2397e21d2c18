#!/usr/bin/env bash
# Draws the clue cards assets/Textures/Clues/N.png from assets/Clues/N.json: a 512x512 card in the
# colours of its investigation (clues 1-17: plum and gold, the court; 18-44: storm blue and silver,
# the inn), with a drawn object or a large symbol, the clue number in a badge and the title below.
# The PNGs are committed; rerun this only when a clue's title or picture changes, optionally with
# clue numbers to redraw only those. Needs ImageMagick (scripts/install-deps.sh) and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
fonts=/usr/share/fonts/truetype/dejavu
titleFont="$fonts/DejaVuSerif-Bold.ttf"
symbolFont="$fonts/DejaVuSans.ttf"
out="$root/assets/Textures/Clues"
mkdir -p "$out"

# Prints the MVG drawing of clue $1's object, or nothing when the clue is shown by a symbol.
# $a is the accent, $b a second tone, $bg the card's background (for holes), $red for wine and seals.
shape() {
  case "$1" in
    1) # jester's cap: three points with bells over a band
      echo "fill $b path 'M 165,290 Q 130,190 88,205 Q 160,160 228,290 Z'
            path 'M 347,290 Q 382,190 424,205 Q 352,160 284,290 Z'
            fill $a path 'M 205,290 Q 220,150 300,98 Q 270,190 310,290 Z'
            circle 88,205 88,227 circle 300,98 300,120 circle 424,205 424,227
            fill $a roundrectangle 150,282 362,328 12,12 fill $bg circle 200,305 200,313
            circle 256,305 256,313 circle 312,305 312,313" ;;
    3) # fan: a pie of ribs round a pivot
      echo "fill $a path 'M 256,330 L 110,200 A 195,195 0 0,1 402,200 Z'
            stroke $bg stroke-width 6 line 256,330 170,160 line 256,330 212,140 line 256,330 256,135
            line 256,330 300,140 line 256,330 342,160 stroke none fill $b circle 256,330 256,348" ;;
    8) # key
      echo "fill none stroke $a stroke-width 24 circle 165,215 165,265 stroke none fill $a
            rectangle 212,203 395,227 rectangle 335,227 355,272 rectangle 372,227 392,258" ;;
    12) # domino mask with eye holes and ribbons
      echo "stroke $b stroke-width 8 line 118,205 80,275 line 394,205 432,275 stroke none
            fill $a path 'M 112,195 Q 256,140 400,195 Q 410,275 332,285 Q 282,290 256,252
            Q 230,290 180,285 Q 102,275 112,195 Z'
            fill $bg ellipse 195,225 38,22 0,360 ellipse 317,225 38,22 0,360" ;;
    13) # blindfold across a head, tails blowing right
      echo "fill $b circle 256,215 256,325 fill $a path 'M 140,185 Q 256,165 372,185 L 372,240
            Q 256,220 140,240 Z' polygon 360,205 455,285 428,300 polygon 365,215 470,235 462,262" ;;
    14) # ladder
      echo "fill $a rectangle 185,88 207,345 rectangle 305,88 327,345 fill $b
            rectangle 207,118 305,134 rectangle 207,168 305,184 rectangle 207,218 305,234
            rectangle 207,268 305,284 rectangle 207,318 305,334" ;;
    15) # torn veil under a circlet
      echo "fill $a fill-opacity 0.75 path 'M 256,100 Q 140,125 125,335 L 165,300 L 195,338
            L 228,298 L 256,340 L 290,300 L 322,338 L 352,296 L 387,335 Q 372,125 256,100 Z'
            fill-opacity 1 fill none stroke $b stroke-width 10 ellipse 256,108 58,16 0,360" ;;
    30) # dagger, point up
      echo "fill $a polygon 256,88 276,122 272,250 240,250 236,122 stroke $bg stroke-width 5
            line 256,115 256,240 stroke none fill $b rectangle 190,250 322,270
            rectangle 245,270 267,328 circle 256,338 256,354" ;;
    32) # snuffed candle with its smoke
      echo "fill $b ellipse 256,335 80,16 0,360 fill $a rectangle 222,190 290,332
            path 'M 222,190 L 290,190 L 290,215 Q 280,232 272,212 Q 262,240 250,210 L 222,208 Z'
            stroke $a stroke-width 6 line 256,190 256,172 fill none stroke $b stroke-width 7
            path 'M 256,168 Q 232,145 256,122 Q 280,100 252,78'" ;;
    33) # clock at midnight
      echo "fill none stroke $a stroke-width 14 circle 256,215 256,335 stroke-width 10
            line 256,108 256,128 line 363,215 343,215 line 256,322 256,302 line 149,215 169,215
            stroke $b stroke-linecap round stroke-width 18 line 256,215 256,160
            stroke-width 10 line 256,215 256,125 stroke none fill $a circle 256,215 256,229" ;;
    34) # small bootprints heading to the door
      for p in 200,300 300,215 205,130; do
        x=${p%,*} y=${p#*,}
        echo "fill $a ellipse $x,$((y - 20)) 22,36 0,360 ellipse $x,$((y + 36)) 15,16 0,360"
      done ;;
    37) # tied sack
      echo "fill $a path 'M 200,150 Q 120,230 145,322 Q 256,362 367,322 Q 392,230 312,150 Z'
            polygon 222,132 256,88 290,132 fill $b roundrectangle 212,128 300,156 8,8" ;;
    40) # attic stairs
      echo "fill $a polygon 115,345 115,305 165,305 165,265 215,265 215,225 265,225 265,185
            315,185 315,145 365,145 365,105 400,105 400,345
            fill $b rectangle 400,90 420,345" ;;
    41) # goblet with wine
      echo "fill $a path 'M 188,110 L 324,110 Q 326,222 256,238 Q 186,222 188,110 Z'
            fill $red path 'M 195,160 L 317,160 Q 312,222 256,230 Q 200,222 195,160 Z'
            fill $a rectangle 248,236 264,312 ellipse 256,318 60,15 0,360" ;;
    43) # door with its bolt
      echo "fill none stroke $b stroke-width 10 rectangle 165,90 347,345 line 256,90 256,345
            stroke none fill $a rectangle 195,200 330,224 rectangle 210,188 228,236
            rectangle 300,188 318,236 rectangle 262,176 276,200" ;;
  esac
}

# Symbols for the clues without a drawing (all in DejaVu Sans).
declare -A symbol=(
  [2]="⚜" [4]="✉" [5]="☠" [6]="⚖" [7]="☾" [9]="⛀" [10]="✝" [11]="❦" [16]="✎" [17]="♛"
  [18]="⚔" [19]="♚" [20]="⊕" [21]="⌂" [22]="∑" [23]="◉" [24]="♫" [25]="∞" [26]="♞" [27]="➶"
  [28]="⛁" [29]="✗" [31]="✪" [35]="⚡" [36]="☼" [38]="⚭" [39]="⚓" [42]="❂" [44]="⚰"
)

title() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))["Name"])' "$1"
}

draw() {
  local n=$1 bg bgDark a b phase red="#9b1c31"
  if ((n <= 17)); then
    bg="#4a1942" bgDark="#2a0c26" a="#e8c15a" b="#b9852f" phase="I"
  else
    bg="#1d3a4a" bgDark="#0b1820" a="#d4e3ee" b="#7fa3b8" phase="II"
  fi
  local name mvg picture
  name="$(title "$root/assets/Clues/$n.json")"
  mvg="$(shape "$n")"
  if [[ -n "$mvg" ]]; then
    picture=(-draw "$mvg")
  else
    # Symbols differ widely in size inside the font: trim each and fit it to the drawings' box.
    picture=( \( -background none -fill "$a" -font "$symbolFont" -pointsize 400
                label:"${symbol[$n]:?no drawing or symbol for clue $n}" -trim +repage
                -resize 250x250 \) -gravity center -geometry +0-40 -composite )
  fi
  convert -size 512x512 radial-gradient:"$bg-$bgDark" \
    -fill none -stroke "$a" -strokewidth 10 -draw "roundrectangle 22,22 489,489 34,34" -stroke none \
    "${picture[@]}" \
    -fill "$a" -draw "circle 74,74 74,116" \
    -fill "$bgDark" -font "$titleFont" -pointsize 42 -gravity center -annotate -182-182 "$n" \
    -fill "$b" -pointsize 30 -annotate +178-190 "$phase" \
    -size 440x96 -background none -fill white -font "$titleFont" -pointsize 34 -gravity center \
    caption:"$name" -gravity south -geometry +0+44 -composite \
    -strip -colors 96 "PNG8:$out/$n.png"
  echo "wrote assets/Textures/Clues/$n.png"
}

if (($# > 0)); then clues=("$@"); else mapfile -t clues < <(seq 1 44); fi
for n in "${clues[@]}"; do
  if [[ ! "$n" =~ ^[1-9][0-9]*$ || ! -f "$root/assets/Clues/$n.json" ]]; then
    echo "no clue $n: expected a number with assets/Clues/$n.json" >&2
    exit 1
  fi
done
for n in "${clues[@]}"; do draw "$n"; done
