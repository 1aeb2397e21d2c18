#!/usr/bin/env bash
# Makes a demo show track for rehearsals without the real recording: for each cue of the cue
# sheet, its marker name spoken in Italian (espeak-ng), then a quiet drone whose pitch tells the
# kind of cue, exactly as long as the cue. OGG Vorbis, whose play position SDL_mixer reads exactly.
#   scripts/content/make-show-track.sh [CUE_SHEET] [OUT]
# Defaults: assets/show/cues.json, $ZEVARINTE_BUILD_DIR/show/demo-track.ogg (build/ by default),
# where zevarinte-console looks for a track when it is given none. Needs a built zevarinte-console,
# sox and espeak-ng (scripts/install-deps.sh). The track is some 20 MB: it is not kept in git.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEVARINTE_BUILD_DIR:-$root/build}"
cues="${1:-$root/assets/show/cues.json}"
out="${2:-$build/show/demo-track.ogg}"
console="$build/bin/zevarinte-console"
[ -x "$console" ] || { echo "build zevarinte-console first ($console is missing)" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
rate=22050
parts=()
n=0
while IFS=$'\t' read -r start end status marker; do
  length=$((end - start))
  [ "$length" -gt 0 ] || continue
  case "$status" in
    VOTING*) tone=330 ;;
    INVESTIGATION*) tone=262 ;;
    OK) tone=392 ;;
    *) tone=196 ;;
  esac
  espeak-ng -v it -s 150 -w "$tmp/say.wav" "$marker"
  sox "$tmp/say.wav" -r "$rate" -c 1 "$tmp/say-$n.wav"
  spoken="$(soxi -D "$tmp/say-$n.wav")"
  # Speech first, then the drone for the rest of the cue; trim keeps the cue's exact length.
  sox -n -r "$rate" -c 1 "$tmp/drone-$n.wav" synth "$length" sine "$tone" vol 0.08 fade 0.5 "$length" 0.5
  sox "$tmp/say-$n.wav" "$tmp/drone-$n.wav" "$tmp/cue-$n.wav" trim 0 "$length"
  parts+=("$tmp/cue-$n.wav")
  echo "cue $start-$end s $status \"$marker\" (speech ${spoken%.*} s)"
  n=$((n + 1))
done < <("$console" --print-cues "$cues")

mkdir -p "$(dirname "$out")"
sox "${parts[@]}" -C 0 "$out"
echo "wrote $out ($(soxi -d "$out"))"
