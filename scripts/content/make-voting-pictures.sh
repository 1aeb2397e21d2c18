#!/usr/bin/env bash
# Draws the vote option cards under assets/Textures/Voting/ from assets/voting.json: one card per
# option, in its side's colours (Duca: crimson and gold; Rigoletto: night blue and motley green),
# with the option's initial large and its name below. The PNGs are committed; rerun this only when
# the voting file changes. Needs ImageMagick (scripts/install-deps.sh) and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
font=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
out="$root/assets/Textures/Voting"
mkdir -p "$out"

python3 - "$root/assets/voting.json" <<'PY' |
import json, sys
for group in json.load(open(sys.argv[1]))["VotingGroup"]:
    for option in group["Element"]:
        print("\t".join([option["VotableDBField"], option["VotableName"], option["VotableSprite"]]))
PY
while IFS=$'\t' read -r key name sprite; do
  if [[ "$key" == *rigoletto* ]]; then
    background="#1b2a4a"; accent="#7fbf3f"; initial="R"
  else
    background="#7a1020"; accent="#e8c15a"; initial="D"
  fi
  convert -size 512x512 "xc:$background" \
    -fill none -stroke "$accent" -strokewidth 12 -draw "roundrectangle 24,24 487,487 36,36" \
    -stroke none -fill "$accent" -font "$font" -pointsize 260 -gravity center -annotate +0-50 "$initial" \
    -size 440x110 -background none -fill white -font "$font" +pointsize -gravity center caption:"$name" \
    -gravity south -geometry +0+48 -composite \
    -strip "$root/assets/$sprite"
  echo "wrote assets/$sprite"
done
