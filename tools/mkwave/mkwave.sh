#!/usr/bin/env bash
# Synthesises the voices wave/00000.wav .. wave/00196.wav from the readings
# list: speech with espeak-ng's Japanese voice, the piece sounds with sox.
# Every file comes out as 22050 Hz, 16-bit, mono PCM with a plain RIFF
# header ("fmt " then "data"), which the voice player joins without gaps.
#
#   mkwave.sh READINGS_TSV OUT_DIR [JOBS]
set -euo pipefail

readings=$1
out=$2
jobs=${3:-8}
mkdir -p "$out"
for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "mkwave: $tool is not installed" >&2; exit 1; }
done

format=(-r 22050 -c 1 -b 16 -e signed-integer)

one() {
  local num=$1 reading=$2 out=$3
  local file tmp
  file=$(printf '%s/%05d.wav' "$out" "$num")
  tmp=$(mktemp --suffix=.wav)
  case "$reading" in
    @click)
      # A short dry knock of wood on wood.
      sox -n "${format[@]}" "$file" synth 0.09 whitenoise band 2200 900 \
          synth 0.09 sine amod 900 fade q 0.001 0.09 0.085 gain -n -3 ;;
    @snap)
      # The firmer snap of a piece put down with force.
      sox -n "${format[@]}" "$file" synth 0.14 pinknoise band 1500 700 \
          synth 0.14 sine amod 620 fade q 0.001 0.14 0.13 gain -n -1 ;;
    *)
      espeak-ng -v ja -s 150 -p 45 -w "$tmp" "$reading"
      # Trim the silence around the words and leave a short pause after them.
      sox "$tmp" "${format[@]}" "$file" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse \
          pad 0.02 0.08 gain -n -2 ;;
  esac
  rm -f "$tmp"
  [ -s "$file" ] || { echo "mkwave: voice $num came out empty" >&2; exit 1; }
}
export -f one
export format_str="${format[*]}"

# number<TAB>reading<TAB>comment; '#' lines are comments.
grep -v '^#' "$readings" | grep -v '^[[:space:]]*$' | cut -f1,2 |
  while IFS=$'\t' read -r num reading; do printf '%s\0%s\0' "$num" "$reading"; done |
  xargs -0 -n 2 -P "$jobs" bash -c 'format=($format_str); one "$1" "$2" "'"$out"'"' _

count=$(ls "$out" | grep -c '^[0-9]\{5\}\.wav$' || true)
if [ "$count" -ne 197 ]; then
  echo "mkwave: made $count voices, expected 197" >&2
  exit 1
fi
