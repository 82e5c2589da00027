#!/usr/bin/env bash
# The simulator's media side against independent clients, run by
# scripts/lab in the "pc" namespace with media.lab: ffprobe reads the RTSP
# streams (codec and size, H.265, a wrong password refused with 401, a
# stream that stops sending), two clients share one pipeline and every
# pipeline stops once its last client has left; onvif-util reads the
# profiles and stream addresses (Media1) and changes a password that the
# RTSP server then asks for; curl fetches a snapshot with digest.
set -uo pipefail
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
for tool in ffprobe ffmpeg onvif-util curl; do
    command -v "$tool" >/dev/null || { echo "$tool missing: run scripts/setup"; exit 1; }
done
log=${CORVANE_LAB_LOG:?set by scripts/lab}
# onvif-util tries every XAddr it hears: none here, but no waiting on ARP.
ip route add unreachable 169.254.0.0/16

# probe URL: "codec,width,height" of the stream, or ffprobe's error.
probe() {
    timeout -k 1 15 ffprobe -v error -analyzeduration 200000 -rtsp_transport tcp -show_entries stream=codec_name,width,height -of csv=p=0 "$1" 2>&1
}
expect_probe() {
    local out
    out=$(probe "$1")
    [ "$out" = "$2" ] || fail "$1: \"$out\", expected \"$2\""
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# In the background from the start: the H.265 stream (its encoder is slow
# to start), and the shed's sub stream, which stops sending after a second:
# some 25 frames in 3.5 s, then silence.
probe rtsp://admin:yard-pass@10.77.16.142:8554/main >"$work/yard" &
yard=$!
timeout -k 1 3.5 ffprobe -v error -analyzeduration 500000 -rtsp_transport tcp -show_entries packet=pts_time \
    -of csv=p=0 rtsp://admin:shed-pass@10.77.16.143:554/sub >"$work/shed" 2>/dev/null &
shed=$!

# Two clients on the porch's main stream: one pipeline for both, and the
# second does not disturb the first.
timeout -k 1 10 ffmpeg -v warning -rtsp_transport tcp -i rtsp://admin:porch-pass@10.77.16.141:554/main -t 2.5 \
    -f null - 2>"$work/first" &
watcher=$!
sleep 1
expect_probe rtsp://viewer:view-pass@10.77.16.141:554/main "h264,1920,1080"
wait "$watcher" || fail "the first client of the shared stream"
[ ! -s "$work/first" ] || fail "the first client, as the second joined: $(head -3 "$work/first")"
started=$(grep -c "rtsp porch main: encoding$" "$log")
[ "$started" -eq 1 ] || fail "porch main: $started pipelines for two clients"

expect_probe rtsp://viewer:view-pass@10.77.16.141/sub "h264,640,360"
out=$(probe rtsp://admin:wrong@10.77.16.141:554/sub)
grep -q "401 Unauthorized" <<<"$out" || fail "wrong password: $out"

# onvif-util (Media1): profiles and stream addresses, also of the device
# without Media2; then a new password, which RTSP asks for from then on.
out=$(printf 'get profiles\nget rtsp 1\nquit\n' | timeout 20 onvif-util -u admin -p porch-pass 10.77.16.141 2>&1)
grep -q "Token 0: main" <<<"$out" && grep -q "Token 1: sub" <<<"$out" &&
    grep -q "rtsp://10.77.16.141:554/sub" <<<"$out" || fail "onvif-util, porch: $out"
out=$(printf 'get rtsp\nquit\n' | timeout 20 onvif-util -u admin -p shed-pass 10.77.16.143 2>&1)
grep -q "rtsp://10.77.16.143:554/main" <<<"$out" || fail "onvif-util, Media1 only: $out"
printf 'set password porch-new\nquit\n' | timeout 20 onvif-util -u admin -p porch-pass 10.77.16.141 >/dev/null 2>&1
out=$(probe rtsp://admin:porch-pass@10.77.16.141/sub)
grep -q "401 Unauthorized" <<<"$out" || fail "the old password after the change: $out"
expect_probe rtsp://admin:porch-new@10.77.16.141/sub "h264,640,360"

# A snapshot with digest.
code=$(timeout 10 curl -s --digest -u admin:porch-new -o "$work/snapshot" -w "%{http_code} %{content_type}" \
    http://10.77.16.141/onvif/snapshot/main.jpg)
size=$(ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 "$work/snapshot" 2>&1)
[ "$code" = "200 image/jpeg" ] && [ "$size" = "mjpeg,1920,1080" ] || fail "snapshot: $code, $size"

wait "$yard"
[ "$(cat "$work/yard")" = "hevc,1920,1080" ] || fail "H.265 stream: $(cat "$work/yard")"
wait "$shed"
frames=$(grep -c . "$work/shed")
[ "$frames" -ge 10 ] && [ "$frames" -le 45 ] || fail "stopping stream: $frames frames in 3.5 s"
grep -q "rtsp shed sub: stream stops sending" "$log" || fail "the shed's stream did not stop"

# Every pipeline has stopped within a second of its last client leaving.
for _ in $(seq 10); do
    started=$(grep -c ": encoding$" "$log")
    stopped=$(grep -c ": encoding stopped$" "$log")
    [ "$started" -eq "$stopped" ] && break
    sleep 0.1
done
[ "$started" -ge 5 ] && [ "$started" -eq "$stopped" ] || fail "pipelines: $started started, $stopped stopped"

echo "media lab: $failures failures"
[ "$failures" -eq 0 ]
