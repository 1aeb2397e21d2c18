#!/usr/bin/env bash
# Makes the console's short sounds, committed under assets/:
#   assets/Audio/Jingle.ogg        the clue jingle: a rising four-note chime
#   assets/CluesAudio/N.ogg        clue N's title read in Italian by espeak-ng (from assets/Clues/N.json;
#                                  "Prova numero N" when the clue has no file)
# Rerun when a clue title changes. Needs sox, espeak-ng and jq (scripts/install-deps.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$root/assets/Audio" "$root/assets/CluesAudio"

# Jingle: C5 E5 G5 plucked, then a ringing C6 over a soft fifth.
notes=(C5 E5 G5)
parts=()
for i in "${!notes[@]}"; do
  sox -n -r 44100 -c 1 "$tmp/n$i.wav" synth 0.16 pluck "${notes[$i]}" fade 0 0.16 0.05 gain -6
  parts+=("$tmp/n$i.wav")
done
sox -n -r 44100 -c 2 "$tmp/last2.wav" synth 1.1 pluck C6 pluck G5 fade 0 1.1 0.8 gain -9
sox "$tmp/last2.wav" -c 1 "$tmp/last.wav"
parts+=("$tmp/last.wav")
sox "${parts[@]}" -C 6 "$root/assets/Audio/Jingle.ogg"
echo "wrote assets/Audio/Jingle.ogg"

for n in $(seq 1 44); do
  clue="$root/assets/Clues/$n.json"
  if [ -f "$clue" ]; then
    title="$(jq -r '.Name // empty' "$clue")"
  else
    title=""
  fi
  [ -n "$title" ] || title="Prova numero $n"
  espeak-ng -v it -s 140 -w "$tmp/clue.wav" "Prova $n. $title"
  # A breath of silence either side, mono 22 kHz: speech needs no more.
  sox "$tmp/clue.wav" -r 22050 -c 1 -C 3 "$root/assets/CluesAudio/$n.ogg" pad 0.15 0.25 norm -3
  echo "wrote assets/CluesAudio/$n.ogg ($title)"
done
