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
  # Peaks at -7 dBFS (0.45): the console plays clue audio at gain 2.0 (+6 dB), which must stay
  # below full scale, and the encoder overshoots the level it was given by a little.
  sox "$tmp/clue.wav" -r 22050 -c 1 -C 3 "$root/assets/CluesAudio/$n.ogg" pad 0.15 0.25 norm -7
  echo "wrote assets/CluesAudio/$n.ogg ($title)"
done

# The console plays each clue at twice its recorded level: that must stay below full scale.
for n in $(seq 1 44); do
  peak="$(sox "$root/assets/CluesAudio/$n.ogg" -n stat 2>&1 | awk '/Maximum amplitude/ {max=$3} /Minimum amplitude/ {min=-$3} END {print (max > min ? max : min)}')"
  if awk -v p="$peak" 'BEGIN {exit !(2 * p >= 1.0)}'; then
    echo "assets/CluesAudio/$n.ogg peaks at $peak: at gain 2.0 it would clip" >&2
    exit 1
  fi
done
echo "every clue peaks below 0.5 of full scale"
