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

# The voices the clock says (the byoyomi counts and marks, the seconds): a
# count follows each of them a second later, so each is made to fit in
# 0.9 s, spoken faster at the same pitch where the words take longer.
clock_voices=" 2 3 4 5 6 7 8 9 10 12 13 14 15 16 17 18 19 20 21 22 23 24 35 36 191 193 194 "
clock_seconds=0.9

one() {
  local num=$1 reading=$2 out=$3
  local file tmp
  file=$(printf '%s/%05d.wav' "$out" "$num")
  tmp=$(mktemp --suffix=.wav)
  case "$reading" in
    @click|@snap)
      # Wood on wood: a short bright tick of noise over a quickly dying
      # body tone; the snap of a piece put down with force is lower and longer.
      local tone=1350 len=0.08 decay=0.078
      [ "$reading" = @snap ] && tone=880 len=0.13 decay=0.128
      sox -n "${format[@]}" "$tmp.a.wav" synth 0.015 whitenoise gain -6 highpass 1800 fade l 0 0.015 0.014
      sox -n "${format[@]}" "$tmp.b.wav" synth "$len" sine "$tone" sine "$((tone * 27 / 10))" \
          remix - fade l 0.0005 "$len" "$decay"
      sox -m "$tmp.a.wav" "$tmp.b.wav" "${format[@]}" "$file" pad 0 0.01 gain -n -3
      rm -f "$tmp.a.wav" "$tmp.b.wav" ;;
    *)
      espeak-ng -v ja -s 150 -p 45 -w "$tmp" "$reading"
      # Trim the silence around the words and leave a short pause after them.
      sox "$tmp" "${format[@]}" "$file" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse \
          pad 0.02 0.08 gain -n -2
      if [[ "$clock_voices" == *" $num "* ]]; then
        local length factor
        length=$(soxi -D "$file")
        factor=$(awk -v l="$length" -v m="$clock_seconds" 'BEGIN { if (l > m) printf "%.4f", l / m * 1.01 }')
        if [ -n "$factor" ]; then
          sox "$file" "${format[@]}" "$tmp.fit.wav" tempo -s "$factor"
          mv "$tmp.fit.wav" "$file"
        fi
      fi ;;
  esac
  rm -f "$tmp"
  [ -s "$file" ] || { echo "mkwave: voice $num came out empty" >&2; exit 1; }
}
export -f one
export format_str="${format[*]}" clock_voices clock_seconds

# number<TAB>reading<TAB>comment; '#' lines are comments.
grep -v '^#' "$readings" | grep -v '^[[:space:]]*$' | cut -f1,2 |
  while IFS=$'\t' read -r num reading; do printf '%s\0%s\0' "$num" "$reading"; done |
  xargs -0 -n 2 -P "$jobs" bash -c 'format=($format_str); one "$1" "$2" "'"$out"'"' _

count=$(ls "$out" | grep -c '^[0-9]\{5\}\.wav$' || true)
if [ "$count" -ne 197 ]; then
  echo "mkwave: made $count voices, expected 197" >&2
  exit 1
fi
