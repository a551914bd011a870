#!/usr/bin/env bash
# Cover pictures on the home screen under Wine: the fixture Steam library's picture cache filled
# with pictures made here by ImageMagick (a progressive JPEG, a 16-bit PNG, greyscale, wide with
# alpha, tall, tiny, a backdrop and a logo) and hostile files (HTML named .jpg, a JPEG cut in
# half, 1,200 bytes of one, a dimension bomb, 20 MiB, an empty file). The good ones are shown,
# each hostile one is refused with its log line and its game keeps the drawn cover.
# Screenshots stay in $SOFA_TEST_OUT/covers for a person to look at.
source "$(dirname "$0")/lib.sh"
# Pictures need no network: the update check stays off the internet.
export SOFA_OFFLINE=1

use_fixture_steam
cache="$E2E_TMP/stores/Steam/appcache/librarycache"
for id in 1003 1004 1005 1006 1008 1009 1010 1011 1012; do mkdir -p "$cache/$id"; done

# Good pictures, one of each shape.
convert -size 600x900 gradient:'#f0a030-#5a1030' -fill '#fff3d0' -draw 'circle 300,380 300,230' \
  -fill '#201028' -draw 'rectangle 0,700 600,900' -interlace JPEG -quality 88 "$cache/1001/library_600x900.jpg"
convert -size 1920x620 gradient:'#1c3f7a-#0a0f1c' -fill '#f0c94c' -draw 'circle 1500,260 1500,120' \
  -fill '#15304f' -draw 'polygon 900,620 1300,300 1700,620' -quality 90 "$cache/1001/library_hero.jpg"
convert -size 640x200 xc:none -fill '#fbf6f3' -draw 'roundrectangle 10,40 630,160 40,40' \
  -fill '#f0a030' -draw 'circle 100,100 100,60' "$cache/1001/logo.png"
convert -size 600x900 gradient:'#30c0a0-#103040' -fill '#e0fff8' -draw 'rectangle 150,250 450,650' \
  -depth 16 "png48:$cache/1002/3f9a1c0b7e/library_600x900.jpg"
convert -size 1920x620 gradient:'#40a080-#051410' -quality 90 "$cache/1002/3f9a1c0b7e/library_hero.jpg"
convert -size 600x900 gradient:white-black -fill gray70 -draw 'circle 300,450 300,300' -colorspace Gray \
  -quality 90 "$cache/1003/library_600x900.jpg"
convert -size 1200x400 gradient:'#c040ff-#2040ff' -alpha set -channel A -fx 'i<600?1:0.5' +channel \
  "png32:$cache/1004/library_600x900.jpg"
convert -size 300x1200 gradient:'#ff6040-#402010' -quality 90 "$cache/1005/library_600x900.jpg"
convert -size 8x12 gradient:'#60ff60-#104010' "png24:$cache/1006/library_600x900.jpg"
# Hostile files.
mkdir -p "$cache/1007"
printf '<!DOCTYPE html>\n<html><body><h1>502 Bad Gateway</h1></body></html>\n' >"$cache/1007/library_capsule.jpg"
convert -size 600x900 gradient:red-blue -quality 90 "$E2E_TMP/whole.jpg"
size=$(stat -c %s "$E2E_TMP/whole.jpg")
head -c $((size / 2)) "$E2E_TMP/whole.jpg" >"$cache/1008/library_600x900.jpg"
head -c 1200 "$E2E_TMP/whole.jpg" >"$cache/1009/library_600x900.jpg"
python3 -c '
import struct, sys, zlib
ihdr = struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0)
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 4096)) + chunk(b"IEND", b""))
' >"$cache/1010/library_600x900.jpg"
{ cat "$E2E_TMP/whole.jpg"; head -c $((20 * 1024 * 1024)) /dev/zero; } >"$cache/1011/library_600x900.jpg"
: >"$cache/1012/library_600x900.jpg"

# "All games" (sorted by name) shows the first eight covers; a page right shows the rest.
app=$(fresh_dist covers)
run_with_shots "$app" "1.8:continue 8.5:all-games 14.5:all-games-paged 19:lanternfall" \
  --bench 21 --press 2.2D,9],9.6],15L,15.2L,15.4L,15.6L,15.8L,16L,16.2L
log="$app/launcher.log"
[[ $RUN_STATUS == 0 ]] || fail "the covers run ended with $RUN_STATUS"
expect_line "$log" '1007/library_capsule\.jpg refused: it is text or HTML, not a picture$' "HTML named .jpg"
expect_line "$log" '1008/library_600x900\.jpg refused: the JPEG is cut short$' "a JPEG cut in half"
expect_line "$log" '1009/library_600x900\.jpg refused: the JPEG is cut short$' "1,200 bytes of a JPEG"
expect_line "$log" '1010/library_600x900\.jpg refused: 100000 x 100000 is over the 24-megapixel limit$' "the dimension bomb"
expect_line "$log" '1011/library_600x900\.jpg refused: .*over the 16 MiB limit$' "the 20 MiB file"
expect_line "$log" '1012/library_600x900\.jpg refused: the file is empty$' "the empty file"
expect_no_line "$log" 'picture .*/100[1-6]/.* (refused|can.t be decoded)' "a good picture was refused"
expect_line "$log" '^closed$'
e2e_finish
