#!/usr/bin/env bash
# Builds every sound in assets/sounds/ from scratch: effects and music are synthesised with sox,
# Morvane's lines and the player's remark are spoken by espeak-ng and then reshaped with sox.
# Nothing is recorded or downloaded, so the whole set can be rebuilt (and retuned) on any machine.
#
#   tools/gen_sounds.sh          rebuild all files, then check them
#   tools/gen_sounds.sh --check [DIR]  only check the files already in assets/sounds/ (or DIR)
#
# Every sox call runs with -R (fixed random seed), so the noise layers, the dither and the Ogg
# stream serial number are the same on each run and a rebuild is byte-identical.
# $(decay ...) is left unquoted on purpose throughout: it expands to several sox effect words.
# shellcheck disable=SC2046
set -euo pipefail
export LC_ALL=C # decimal points in awk/printf, whatever the user's locale

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/assets/sounds"
RATE=22050
OGG_QUALITY=5 # Vorbis -q 5: clean on headphones too, still only ~40 kbit/s mono at 22 kHz

# Short UI sounds stay 16-bit PCM WAV so the WAV loader is exercised as well as the Ogg one.
WAV_NAMES=(button_press beep_error)
OGG_NAMES=(
  pickup door_budge door_open door_close door_shut dialer_rotate dialer_insert beep_success
  cell_door electronic_door_slide
  land_bottle land_can land_toy land_metal land_card
  noise_alert
  voice_nearby_breathing voice_nearby_class voice_detected_there voice_detected_seat player_where
  footstep_1 footstep_2 footstep_3 footstep_4
  lamp_buzz fan_hum room_tone music_ambient menu_ambient
  sting_kill sting_apparition phone_message finale_light
)
# Looping beds: no fades at their ends, and the check below makes sure end and start join.
LOOP_NAMES=(lamp_buzz fan_hum room_tone music_ambient menu_ambient)

file_of() { # NAME -> path of its output file
  local n
  for n in "${WAV_NAMES[@]}"; do [[ $n == "$1" ]] && { echo "$out/$1.wav"; return; }; done
  echo "$out/$1.ogg"
}

# ---------------------------------------------------------------------------------------------
# Checks: every file exists in the format its loader expects, has a sane length, is not
# silent, does not clip, and each loop runs from its end back into its start without a click
# or a dip.
# ---------------------------------------------------------------------------------------------
check() {
  local fail=0 total=0 n f len peak rms size ext
  printf '%-24s %8s %7s %7s %8s\n' file seconds peak rms bytes
  for n in "${WAV_NAMES[@]}" "${OGG_NAMES[@]}"; do
    f=$(file_of "$n")
    if [[ ! -s $f ]]; then echo "MISSING $f" >&2; fail=1; continue; fi
    ext=${f##*.}
    # Container format must be what the game's loaders expect.
    if [[ $ext == wav ]]; then
      [[ $(sox --i -e "$f") == "Signed Integer PCM" && $(sox --i -b "$f") == 16 ]] ||
        { echo "BAD FORMAT $f (want 16-bit PCM)" >&2; fail=1; }
    else
      [[ $(sox --i -e "$f") == "Vorbis" ]] || { echo "BAD FORMAT $f (want Vorbis)" >&2; fail=1; }
    fi
    [[ $(sox --i -r "$f") == "$RATE" && $(sox --i -c "$f") == 1 ]] ||
      { echo "BAD FORMAT $f (want mono $RATE Hz)" >&2; fail=1; }
    read -r len peak rms < <(sox "$f" -n stat 2>&1 | awk -F: '
      /Length \(seconds\)/ {l=$2} /Maximum amplitude/ {mx=$2} /Minimum amplitude/ {mn=$2}
      /RMS +amplitude/ {r=$2}
      END {mx+=0; mn+=0; p=(mx>-mn?mx:-mn); printf "%.3f %.3f %.4f\n", l, p, r}')
    size=$(stat -c %s "$f")
    total=$((total + size))
    printf '%-24s %8s %7s %7s %8s\n' "${f##*/}" "$len" "$peak" "$rms" "$size"
    awk -v l="$len" -v p="$peak" -v r="$rms" -v n="$n" 'BEGIN {
      bad = ""
      if (l < 0.05 || l > 60) bad = bad " length"
      if (p >= 0.995) bad = bad " clipping"
      if (p < 0.05 || r < 0.003) bad = bad " silent"
      if (bad != "") { print "BAD " n ":" bad > "/dev/stderr"; exit 1 }
    }' || fail=1
  done
  # One-shots must start and end at (near) silence, or they click when played.
  local -A looped=()
  for n in "${LOOP_NAMES[@]}"; do looped[$n]=1; done
  for n in "${WAV_NAMES[@]}" "${OGG_NAMES[@]}"; do
    f=$(file_of "$n")
    [[ -s $f && -z ${looped[$n]:-} ]] || continue
    sox "$f" -t dat - | awk -v n="$n" '
      /^;/ {next}
      { x = $2 < 0 ? -$2 : $2; if (!c++) first = x; last = x }
      END { if (first > 0.01 || last > 0.01) {
              printf "BAD %s: starts or ends on a step (%.3f, %.3f)\n", n, first, last > "/dev/stderr"
              exit 1 } }' || fail=1
  done
  for n in "${LOOP_NAMES[@]}"; do
    f=$(file_of "$n")
    [[ -s $f ]] || continue
    len=$(sox --i -D "$f")
    # Play the file twice and start half a lap in, so the seam lies mid-stream. Then, in blocks
    # of 64 samples: the seam's block must not hold a sample-to-sample jump bigger than nearly
    # every other block does (a click), and the 20 ms either side of the seam must be near the
    # loop's usual level (a fade, or a reverb missing its tail at the start, shows up as a dip).
    sox "$f" "$f" -t dat - trim "$(awk -v l="$len" 'BEGIN {print l / 2}')" "$len" |
      awk -v n="$n" -v half="$(awk -v l="$len" 'BEGIN {print l / 2}')" -v rate="$RATE" '
        /^;/ {next}
        {
          x = $2 + 0; t = c / rate
          if (c) { d = x > prev ? x - prev : prev - x; b = int(c / 64); if (d > mx[b]) mx[b] = d }
          if (t > half - 0.02 && t < half + 0.02) { es += x * x; ec++ } else { eo += x * x; oc++ }
          prev = x; c++
        }
        END {
          sb = int(half * rate / 64); s = mx[sb]
          if (mx[sb - 1] > s) s = mx[sb - 1]
          if (mx[sb + 1] > s) s = mx[sb + 1]
          for (i = 0; i < int(c / 64); i++) if (i < sb - 2 || i > sb + 2) { m++; if (mx[i] >= s) k++ }
          bad = ""
          if (k < m * 0.002) bad = bad sprintf(" click at the loop point (jump %.3f)", s)
          if (sqrt(es / ec) < 0.6 * sqrt(eo / oc)) bad = bad " level dips at the loop point"
          if (bad != "") { print "BAD " n ":" bad > "/dev/stderr"; exit 1 }
        }' || fail=1
  done
  printf 'total %d bytes\n' "$total"
  if ((total > 5 * 1024 * 1024)); then echo "BAD: sound set over 5 MB" >&2; fail=1; fi
  local -A made=()
  for n in "${WAV_NAMES[@]}" "${OGG_NAMES[@]}"; do made[$(file_of "$n")]=1; done
  for f in "$out"/*.ogg "$out"/*.wav; do
    [[ -e $f && -z ${made[$f]:-} ]] && echo "note: $f is not made by this script" >&2
  done
  return "$fail"
}

if [[ ${1:-} == --check ]]; then
  out=${2:-$out}
  check
  exit
fi

"$root/scripts/deps.sh" --tools

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# ---------------------------------------------------------------------------------------------
# Building blocks. Layers are kept in $tmp as float WAVs at full precision; sox still clips at
# full scale inside, so mix scales its sum down, sx stops on any clip, and only the final write
# (finish) sets the level and the format.
# ---------------------------------------------------------------------------------------------
F=(-e floating-point -b 32)
# sx: sox with a fixed seed; any clipping on the way is a bug in a recipe, so it stops the build.
sx() {
  local log
  if ! log=$(sox -R -V2 "$@" 2>&1) || grep -qi clip <<<"$log"; then
    printf 'sox %s\n%s\n' "$*" "$log" >&2
    return 1
  fi
}
w() { echo "$tmp/$1.wav"; }

# gen OUT synth ... [effects]: a layer made from nothing.
gen() { local o=$1; shift; sx -r "$RATE" -c 1 -n "${F[@]}" "$(w "$o")" "$@"; }
# fx IN OUT effects...: reprocess a layer.
fx() { local i=$1 o=$2; shift 2; sx "$(w "$i")" "${F[@]}" "$(w "$o")" "$@"; }
# decay LEN [POWER]: a percussive (1 - t/LEN)^POWER envelope, ending the audio at LEN.
decay() {
  local i
  for ((i = 0; i < ${2:-3}; i++)); do printf 'fade t 0 %s %s ' "$1" "$1"; done
}
# noise OUT COLOUR LEN SEED [effects]: noise that differs per SEED. sox -R always starts from the
# same random state, so a different stretch of one long run stands in for a different seed.
noise() {
  local o=$1 colour=$2 len=$3 seed=$4; shift 4
  gen "$o" synth "$(awk -v l="$len" -v s="$seed" 'BEGIN {print l + s * 0.37}')" "$colour" \
    trim "$(awk -v s="$seed" 'BEGIN {print s * 0.37}')" "$len" vol 0.5 "$@"
}
# strike OUT "FREQ:DECAY:GAIN ..." [effects]: struck object as decaying sine partials; the
# higher partials are given shorter decays so the ring darkens as it dies, as real ones do.
strike() {
  local o=$1 parts=$2 p f d g i=0; shift 2
  local specs=()
  for p in $parts; do
    IFS=: read -r f d g <<<"$p"
    gen "$o.p$i" synth "$d" sine "$f" vol "$g" $(decay "$d" 3)
    specs+=("$o.p$i")
    i=$((i + 1))
  done
  mix "$o" "${specs[@]}"
  if (($#)); then fx "$o" "$o.fx" "$@" && mv "$(w "$o.fx")" "$(w "$o")"; fi
}
# mix OUT LAYER[@OFFSET][*GAIN] ...: sum layers, each delayed by OFFSET s and scaled by GAIN.
# The sum is divided by the number of layers so it can't clip (finish sets the real level);
# mix --sum OUT ... keeps the gains as given.
mix() {
  local n=0
  [[ $1 == --sum ]] && { n=1; shift; }
  local o=$1 spec name off gain i=0; shift
  ((n)) || n=$#
  local args=()
  for spec in "$@"; do
    name=${spec%%[@*]*}
    off=0; gain=1
    [[ $spec == *@* ]] && { off=${spec#*@}; off=${off%%\**}; }
    [[ $spec == *\** ]] && gain=${spec##*\*}
    gain=$(awk -v g="$gain" -v n="$n" 'BEGIN {printf "%.6g", g / n}')
    if [[ $off != 0 ]]; then
      fx "$name" "$o.m$i" pad "$off"
      args+=(-v "$gain" "$(w "$o.m$i")")
    else
      args+=(-v "$gain" "$(w "$name")")
    fi
    i=$((i + 1))
  done
  if ((${#args[@]} == 3)); then
    sx "${args[@]}" "${F[@]}" "$(w "$o")"
  else
    sx -m "${args[@]}" "${F[@]}" "$(w "$o")"
  fi
}
# cat_layers OUT IN...: play layers one after another.
cat_layers() {
  local o=$1; shift
  local ins=() n
  for n in "$@"; do ins+=("$(w "$n")"); done
  sx "${ins[@]}" "${F[@]}" "$(w "$o")"
}
# loopify IN OUT LEN XFADE: cut IN (at least LEN+XFADE long) to LEN so that it loops: its head
# is crossfaded with the audio that followed LEN, so the end flows back into the start.
loopify() {
  local i=$1 o=$2 len=$3 xf=$4
  fx "$i" "$o.head" trim 0 "$xf" fade q "$xf"
  fx "$i" "$o.tail" trim "$len" "$xf" fade q 0 "$xf" "$xf"
  fx "$i" "$o.body" trim "$xf" "$(awk -v l="$len" -v x="$xf" 'BEGIN {print l - x}')"
  mix --sum "$o.join" "$o.head" "$o.tail"
  cat_layers "$o" "$o.join" "$o.body"
}
# loopfx IN OUT LEN effects...: apply effects with memory (reverb, filters) to a loop as if it
# had been playing forever: run three laps through them and keep the middle one.
loopfx() {
  local i=$1 o=$2 len=$3; shift 3
  fx "$i" "$o" repeat 2 "$@" trim "$len" "$len"
}
# finish IN NAME PEAK_DB [FADE_IN FADE_OUT [LENGTH]]: final trim/fade/level, written as the
# game's file. Everything passes a 30 Hz high-pass first: a phone speaker can't play lower, and
# it takes out any DC the asymmetric waveforms leave behind. Fades never go below 2 ms, so no
# file starts or stops on a step, however sharp its attack.
finish() {
  local i=$1 n=$2 peak=$3 fin=${4:-0} fout=${5:-0} len=${6:-} f
  f=$(file_of "$n")
  local e=(highpass 30)
  [[ -n $len ]] && e+=(trim 0 "$len")
  e+=(fade h "$(awk -v f="$fin" 'BEGIN {print f < 0.002 ? 0.002 : f}')" -0
    "$(awk -v f="$fout" 'BEGIN {print f < 0.002 ? 0.002 : f}')")
  e+=(norm "$peak")
  if [[ $f == *.wav ]]; then
    sx "$(w "$i")" -r "$RATE" -c 1 -e signed-integer -b 16 "$f" "${e[@]}"
  else
    # 10 ms of silence each side: Vorbis smears a little noise over the first block, so a file
    # whose very first sample is sound would decode starting on a small step.
    sx "$(w "$i")" -r "$RATE" -c 1 -C "$OGG_QUALITY" "$f" "${e[@]}" pad 0.01 0.01
  fi
}
# speak OUT VOICE SPEED PITCH TEXT: espeak-ng to a WAV (22050 Hz mono); its output carries a
# little DC, which the high-pass takes out before anything downstream can turn it into a thump.
speak() { espeak-ng -v "$2" -s "$3" -p "$4" -w "$(w "$1.raw")" "$5" && fx "$1.raw" "$1" highpass 60; }

# =============================================================================================
# Interaction sounds
# =============================================================================================

# pickup: a hand closing on something small: crinkle of cloth/plastic, then a light tick.
noise pk.rustle pinknoise 0.30 1 highpass 1500 lowpass 6500 tremolo 23 90 fade h 0.04 -0 0.2
noise pk.crinkle whitenoise 0.12 2 bandpass 4200 1.5q tremolo 41 80 fade h 0.02 -0 0.08
strike pk.tick "2600:0.03:1 4100:0.02:0.5 1300:0.04:0.4"
noise pk.click whitenoise 0.004 3 highpass 3000
mix pk pk.rustle pk.crinkle@0.07*0.5 pk.tick@0.27*0.9 pk.click@0.27*0.5
fx pk pk.rev pad 0 0.2 reverb 20 50 20
finish pk.rev pickup -3 0.005 0.1 0.55

# door_budge: a locked handle yanked a few times: latch knocks against the strike plate, the
# door shifts in its frame. Two knock shapes alternate so it doesn't sound like a loop.
strike db.latchA "380:0.12:1 1020:0.08:0.6 1730:0.05:0.4 2950:0.03:0.3"
strike db.latchB "430:0.10:1 1160:0.07:0.6 1910:0.05:0.35 3300:0.03:0.25"
noise db.clickA whitenoise 0.008 4 bandpass 2500 1q $(decay 0.008 2)
noise db.clickB whitenoise 0.008 5 bandpass 3100 1q $(decay 0.008 2)
noise db.thump brownnoise 0.07 6 lowpass 380 $(decay 0.07 2)
mix db.kA db.latchA db.clickA*0.8 db.thump*1.6
mix db.kB db.latchB db.clickB*0.8 db.thump*1.2
mix db db.kA db.kB@0.075*0.7 db.kA@0.19*0.9 db.kB@0.27*0.6 db.kA@0.43*0.85 db.kB@0.51*0.5
fx db db.rev pad 0 0.25 reverb 30 50 30
finish db.rev door_budge -1 0 0.12 0.8

# door_open / door_close: old wooden door. A creak is stick-slip friction in the hinge: a train
# of tiny impulses whose rate wanders, coloured by the resonances of the door panel.
creak() { # OUT RATE_PAIRS... (each "from:to:seconds", joined end to end)
  local o=$1 seg a b d i=0; shift
  local parts=()
  for seg in "$@"; do
    IFS=: read -r a b d <<<"$seg"
    gen "$o.s$i" synth "$d" square "$a:$b" 0 0 4
    parts+=("$o.s$i")
    i=$((i + 1))
  done
  cat_layers "$o.pulses" "${parts[@]}"
  fx "$o.pulses" "$o" vol 0.08 highpass 220 lowpass 3200 equalizer 680 1q +12 equalizer 1450 2q +7 \
    equalizer 2300 3q +4 tremolo 13 35 tremolo 3.1 30
}
creak dn.creak 42:68:0.30 68:55:0.25 55:95:0.30 95:80:0.15
noise dn.air pinknoise 1.0 7 lowpass 450 fade h 0.3 -0 0.5
strike dn.latch "2100:0.025:1 3400:0.02:0.5 900:0.04:0.5"
mix dn dn.latch dn.creak@0.08*0.9 dn.air@0.1*0.5
fx dn dn.rev pad 0 0.3 reverb 35 50 40
finish dn.rev door_open -1.5 0 0.2 1.1

creak dc.creak 90:96:0.15 96:58:0.30 58:66:0.25 66:40:0.30
noise dc.air pinknoise 1.0 8 lowpass 450 fade h 0.4 -0 0.4
mix dc dc.creak dc.air*0.5
fx dc dc.rev pad 0 0.3 reverb 35 50 40
finish dc.rev door_close -1.5 0.02 0.2 1.05

# door_shut: the door slams into its frame, low body thud, latch snapping in a beat later.
gen ds.body synth 0.35 sine 85:42 $(decay 0.35 2)
noise ds.boom brownnoise 0.25 9 lowpass 250 $(decay 0.25 3)
strike ds.wood "180:0.15:1 320:0.10:0.6 610:0.06:0.3"
strike ds.latch "2300:0.03:1 3600:0.02:0.6 1250:0.05:0.5"
noise ds.tick whitenoise 0.004 10 highpass 2000
mix ds ds.body ds.boom*1.2 ds.wood*0.8 ds.latch@0.045*0.35 ds.tick@0.045*0.3 ds.latch@0.13*0.12
fx ds ds.rev pad 0 0.6 reverb 45 60 60
finish ds.rev door_shut -1 0 0.25 0.9

# dialer_rotate: one notch of the wall dial: pawl skipping over a ratchet, then the detent.
noise dr.n whitenoise 0.006 11 highpass 2500 $(decay 0.006 2)
strike dr.pawl "3100:0.015:1 4700:0.01:0.5"
strike dr.detent "1900:0.03:1 2900:0.02:0.6 700:0.03:0.5"
mix dr.click dr.pawl dr.n*0.7
gen dr.whir synth 0.16 sawtooth 180:240 lowpass 800 fade h 0.03 -0 0.06
mix dr dr.click dr.click@0.035*0.75 dr.click@0.07*0.6 dr.detent@0.11 dr.n@0.11*0.8 dr.whir*0.08
fx dr dr.rev pad 0 0.1 reverb 15 50 15
finish dr.rev dialer_rotate -3 0 0.04 0.26

# dialer_insert: the missing part pushed into its socket: short scrape, clunk, then the click
# of it locking.
noise di.scrape whitenoise 0.11 12 bandpass 1500 1q fade h 0.06 -0 0.04
gen di.thud synth 0.2 sine 150 $(decay 0.2 3)
strike di.clunk "410:0.12:1 890:0.08:0.6 1530:0.05:0.3"
noise di.knock brownnoise 0.1 13 lowpass 600 $(decay 0.1 3)
strike di.click "2800:0.025:1 4300:0.015:0.6"
noise di.tick whitenoise 0.004 14 highpass 3000
mix di di.scrape*0.25 di.thud@0.1*0.8 di.clunk@0.1*0.7 di.knock@0.1 di.click@0.23*0.45 \
  di.tick@0.23*0.3
fx di di.rev pad 0 0.15 reverb 20 50 20
finish di.rev dialer_insert -2 0 0.08 0.45

# beep_success: keypad accepts the code: two rising beeps, a fifth apart.
gen bs.a synth 0.11 sine 1046.5 synth 0.11 triangle mix 2093 vol 0.4 fade h 0.005 -0 0.02
gen bs.b synth 0.17 sine 1568 synth 0.17 triangle mix 3136 vol 0.4 fade h 0.005 -0 0.04
mix bs bs.a bs.b@0.16
finish bs beep_success -3 0 0 0.33

# cell_door: heavy barred cell door dragged along its track: rollers rumble, steel grinds and
# screeches a little, then it bangs into the stop.
noise cd.grind whitenoise 1.4 15 bandpass 900 0.8q tremolo 17 60 tremolo 5.3 40 overdrive 6 \
  fade h 0.12 -0 0.15
noise cd.grit brownnoise 1.4 16 lowpass 1400 tremolo 11 70 fade h 0.1 -0 0.15
gen cd.roll synth 1.4 sawtooth 42 synth 1.4 sawtooth mix 63 vol 0.4 lowpass 300 tremolo 9 50 \
  fade h 0.1 -0 0.15
gen cd.screech synth 1.2 sine 1250:1180 synth 1.2 sine mix 2710:2650 vol 0.45 tremolo 6 70 \
  fade h 0.3 -0 0.3
strike cd.clank "160:0.3:1 430:0.25:0.8 1130:0.18:0.6 2050:0.1:0.4 3170:0.06:0.2"
noise cd.hit brownnoise 0.12 17 lowpass 900 $(decay 0.12 2)
mix cd cd.grind*0.5 cd.grit*0.8 cd.roll*0.5 cd.screech@0.1*0.12 cd.clank@1.33 cd.hit@1.33
fx cd cd.rev pad 0 0.4 reverb 45 50 60
finish cd.rev cell_door -1 0.02 0.2 1.6

# button_press (WAV): a panel button going down and springing back.
strike bp.click "3200:0.012:1 5400:0.008:0.5 900:0.03:0.4"
noise bp.n whitenoise 0.003 18 highpass 3000
mix bp.one bp.click bp.n*0.6
mix bp bp.one bp.one@0.055*0.45
finish bp button_press -3 0 0.01 0.1

# electronic_door_slide: the server room's motorised door: pneumatic hiss, servo whine rising to
# speed and winding down, air pushed by the panel, a soft stop.
gen es.servo synth 1.15 sawtooth 210 synth 1.15 sawtooth mix 315 vol 0.4 lowpass 1800 tremolo 40 20 \
  bend 0,700,0.3 0.45,-500,0.35 fade h 0.08 -0 0.12
noise es.whoosh pinknoise 1.15 19 bandpass 1200 0.6q fade h 0.5 -0 0.6
noise es.hiss whitenoise 0.25 20 highpass 3000 fade h 0.01 -0 0.22
strike es.stop "120:0.15:1 260:0.10:0.6 700:0.05:0.3"
noise es.bump brownnoise 0.08 21 lowpass 500 $(decay 0.08 2)
mix es es.servo*0.6 es.whoosh*0.8 es.hiss*0.25 es.stop@1.1*0.6 es.bump@1.1*0.6
fx es es.rev pad 0 0.2 reverb 25 50 40
finish es.rev electronic_door_slide -2 0.02 0.1 1.3

# beep_error (WAV): wrong code: two low, buzzy pulses (two detuned squares beating).
gen be.tone synth 0.17 square 155 synth 0.17 square mix 163 vol 0.4 lowpass 2500 fade h 0.005 -0 0.015
mix be be.tone be.tone@0.23
finish be beep_error -3 0 0 0.42

# =============================================================================================
# Thrown items hitting the floor
# =============================================================================================

# land_bottle: glass bottle: a bright clink, a smaller bounce, a last tick.
strike lb.clink "2350:0.35:1 3720:0.25:0.6 5130:0.18:0.4 6900:0.10:0.2"
noise lb.tick whitenoise 0.003 22 highpass 4000
strike lb.body "300:0.05:1 620:0.04:0.5"
mix lb.hit lb.clink lb.tick*0.5 lb.body*0.4
mix lb lb.hit lb.hit@0.14*0.45 lb.hit@0.23*0.2
fx lb lb.rev pad 0 0.2 reverb 25 40 30
finish lb.rev land_bottle -2 0 0.1 0.7

# land_can: empty tin can: thin, clattery hits bouncing faster and faster, then a short roll.
strike lc.rim "620:0.12:1 1480:0.09:0.8 2390:0.07:0.6 3370:0.05:0.4 4800:0.03:0.3"
strike lc.side "700:0.10:1 1650:0.08:0.8 2680:0.06:0.6 3770:0.04:0.4 5350:0.03:0.3"
noise lc.n whitenoise 0.02 23 bandpass 3000 1q $(decay 0.02 2)
mix lc.a lc.rim lc.n*0.6
mix lc.b lc.side lc.n*0.5
noise lc.roll pinknoise 0.3 24 bandpass 2000 1q tremolo 30 80 fade h 0.05 -0 0.2
mix lc lc.a lc.b@0.13*0.7 lc.a@0.23*0.55 lc.b@0.30*0.45 lc.a@0.355*0.35 lc.b@0.40*0.28 \
  lc.a@0.44*0.2 lc.roll@0.42*0.15
fx lc lc.rev pad 0 0.2 reverb 25 50 30
finish lc.rev land_can -2 0 0.12 0.85

# land_toy: rubber/plastic toy: dull thump, the squeak of air pushed out, a small bounce.
strike lt.thump "210:0.08:1 540:0.05:0.5"
noise lt.n brownnoise 0.06 25 lowpass 900 $(decay 0.06 2)
gen lt.squeak synth 0.24 square 1050 0 0 30 vol 0.25 lowpass 3000 bend 0,650,0.1 0.02,-300,0.1 \
  tremolo 18 25 fade h 0.02 -0 0.08
mix lt lt.thump lt.n lt.squeak@0.04*0.25 lt.thump@0.3*0.3 lt.n@0.3*0.3
fx lt lt.rev pad 0 0.15 reverb 20 50 20
finish lt.rev land_toy -2 0 0.08 0.55

# land_metal: a machined metal part: a ringing clang, one bounce that catches the upper partials.
strike lm.clang "410:0.9:1 1090:0.7:0.7 1870:0.5:0.5 2630:0.35:0.35 3900:0.2:0.2"
noise lm.n whitenoise 0.01 26 bandpass 3000 1q $(decay 0.01 2)
strike lm.knock "140:0.08:1"
strike lm.bounce "1870:0.25:1 2630:0.2:0.7 3900:0.12:0.4"
mix lm lm.clang lm.n*0.6 lm.knock*0.6 lm.bounce@0.22*0.3 lm.n@0.22*0.25
fx lm lm.rev pad 0 0.3 reverb 30 50 40
finish lm.rev land_metal -1.5 0 0.2 1.1

# land_card: a keycard landing flat: a light tap and the flutter of it settling.
noise lk.n whitenoise 0.008 27 highpass 2500 lowpass 7000 $(decay 0.008 2)
strike lk.body "1800:0.012:1 2900:0.008:0.4"
mix lk.tap lk.n lk.body*0.5
mix lk lk.tap lk.tap@0.05*0.4 lk.tap@0.085*0.15
fx lk lk.rev pad 0 0.08 reverb 15 50 15
finish lk.rev land_card -8 0 0.04 0.2

# =============================================================================================
# Noise emitter, Morvane, the player
# =============================================================================================

# noise_alert: the player made a noise Morvane can hear: a hard, dissonant stab.
gen na.cluster synth 0.9 sawtooth 587.3 synth 0.9 sawtooth mix 622.3 synth 0.9 sawtooth mix 880 \
  synth 0.9 sawtooth mix 1244.5 vol 0.2 lowpass 5000 overdrive 8 fade t 0.005 $(decay 0.9 2)
noise na.burst whitenoise 0.04 28 bandpass 2500 0.7q $(decay 0.04 2)
gen na.screech synth 0.7 sine 2500:2350 tremolo 11 60 fade h 0.01 -0 0.5
gen na.low synth 0.4 sine 110:55 $(decay 0.4 2)
mix na na.cluster na.burst*0.8 na.screech*0.15 na.low*0.6
fx na na.rev pad 0 0.4 reverb 55 50 70
finish na.rev noise_alert -1 0 0.2 1.1

# Morvane: espeak-ng's deep male voice, slowed with `speed` (tape-style: the formants drop with
# the pitch, so the speaker sounds bigger than a person), doubled an octave below and by a
# whispered copy for rasp, then put in a long, cold corridor.
morvane() { # NAME TEXT
  local n=$1 text=$2
  speak "$n.v" en-gb+m3 125 22 "$text"
  speak "$n.wh" en-gb+whisper 125 22 "$text" # same timing as the voiced copy, so they line up
  fx "$n.v" "$n.main" speed 0.8 rate "$RATE" lowpass 4200 bass +4 150
  fx "$n.main" "$n.sub" pitch -1200 lowpass 1200
  fx "$n.wh" "$n.rasp" speed 0.8 rate "$RATE" highpass 900
  mix "$n.mix" "$n.main" "$n.sub*0.35" "$n.rasp*0.3"
  fx "$n.mix" "$n.rev" compand 0.02,0.3 -50,-50,-30,-18,0,-8 0 -30 overdrive 3 fade h 0.01 \
    pad 0.1 1.4 reverb 70 40 100 100 25
  finish "$n.rev" "$n" -1 0.01 0.6
}
morvane voice_nearby_breathing "I can hear you... breathing."
morvane voice_nearby_class "Class... is not over."
morvane voice_detected_there "There you are."
morvane voice_detected_seat "Back to your seat."

# player_where: waking up in a cell. A higher, quicker voice mixed with its own whisper makes it
# breathy; a fast tremolo makes it shake; a sharp inhale comes before it.
speak pw.v en-gb+m1 135 68 "Where... where am I?"
speak pw.wh en-gb+whisper 135 68 "Where... where am I?"
mix pw.voice pw.v pw.wh*0.8
fx pw.voice pw.shaky highpass 140 tremolo 6.5 25 equalizer 3000 1q +3
noise pw.gasp pinknoise 0.42 29 bandpass 1800 0.7q fade h 0.34 -0 0.08
mix pw pw.gasp*0.25 pw.shaky@0.5
fx pw pw.rev pad 0 0.4 reverb 30 50 30
finish pw.rev player_where -1.5 0 0.2

# footstep_1..4: Morvane's slow, heavy steps on the concrete corridor floor: heel thump, toe
# slap, grit under the sole, sometimes a scuff; each step differs a little.
step_body=(96 88 104 92)     # Hz of the heel's low thump (weight)
step_knock=(205 188 226 214) # Hz of the sole/floor knock that a phone speaker can actually play
step_toe=(0.075 0.09 0.065 0.085)
step_grit=(0.25 0.18 0.3 0.22)
step_scuff=(0.15 0 0.1 0.2)
for i in 0 1 2 3; do
  s=$((40 + i * 5))
  k=${step_knock[i]}
  gen fs$i.heel synth 0.14 sine "${step_body[i]}:$((step_body[i] - 30))" $(decay 0.14 2)
  strike fs$i.knock "$k:0.08:1 $((k * 17 / 10)):0.05:0.5 $((k * 29 / 10)):0.03:0.25"
  noise fs$i.thud brownnoise 0.08 "$s" lowpass 1000 $(decay 0.08 3)
  noise fs$i.grit whitenoise 0.05 $((s + 1)) highpass 1800 lowpass 6000 $(decay 0.05 2)
  noise fs$i.toe brownnoise 0.06 $((s + 2)) lowpass 900 $(decay 0.06 3)
  noise fs$i.scuff pinknoise 0.14 $((s + 3)) bandpass 2500 1q fade h 0.03 -0 0.1
  mix fs$i fs$i.heel*0.8 fs$i.knock*0.8 fs$i.thud*1.4 fs$i.grit*"${step_grit[i]}" \
    fs$i.toe@"${step_toe[i]}"*0.7 fs$i.knock@"${step_toe[i]}"*0.3 \
    fs$i.grit@"${step_toe[i]}"*0.12 fs$i.scuff@0.12*"${step_scuff[i]}"
  fx fs$i fs$i.rev pad 0 0.3 reverb 40 60 50
  finish fs$i.rev footstep_$((i + 1)) -2 0 0.15 0.55
done

# =============================================================================================
# Loops. Tones are at whole numbers of cycles per lap and the LFOs at whole numbers of
# periods, so they repeat exactly; noise layers are made to loop by crossfading; effects with
# memory go through loopfx. The result has no seam.
# =============================================================================================


# hz FREQ LAP: the nearest frequency with a whole number of cycles in LAP seconds.
hz() { awk -v f="$1" -v l="$2" 'BEGIN {printf "%.10g", int(f * l + 0.5) / l}'; }
# finish_loop IN NAME PEAK_DB: like finish, but with nothing that has memory or shapes the ends.
finish_loop() {
  sx "$(w "$1")" -r "$RATE" -c 1 -C "$OGG_QUALITY" "$(file_of "$2")" norm "$3"
}

# lamp_buzz (2 s): a dying fluorescent tube: 100 Hz mains hum with the ballast's buzzy
# harmonics, sizzle on the arc, an unsteady flicker and one near-dropout per lap.
L=2
gen lz.hum synth $L sine 100 synth $L sine mix 200 vol 0.45
gen lz.buzz synth $L sawtooth 100 vol 0.3 bandpass 1200 1q overdrive 10
noise lz.hiss whitenoise 2.4 30 highpass 4000 synth 2.4 sine amod 100
loopify lz.hiss lz.sizzle $L 0.4
# the dip: a trapezium from full down to 0.45 for a quarter second, mid-lap
gen lz.env synth $L trapezium 0.5 0 40 3 86 89 vol 0.27 dcshift 0.72
mix lz.m lz.hum lz.buzz*1.4 lz.sizzle*0.25
sx -T "$(w lz.m)" "$(w lz.env)" "${F[@]}" "$(w lz.dip)"
fx lz.dip lz.flick tremolo 1.5 25 tremolo 7 10
loopfx lz.flick lz $L highpass 40 reverb 20 50 30
finish_loop lz lamp_buzz -6

# fan_hum (2 s): ceiling fan in the cafe: air chopped by three blades at 1.5 turns a second,
# motor hum underneath.
noise fh.air pinknoise 2.4 31
loopify fh.air fh.airL $L 0.4
fx fh.airL fh.airM tremolo 4.5 35
gen fh.motor synth $L sine 100 synth $L sine mix 150 vol 0.3 synth $L sawtooth mix 50 vol 0.5
mix fh fh.airM fh.motor*0.35
loopfx fh fh.done $L highpass 40 lowpass 1100 reverb 25 50 40
finish_loop fh.done fan_hum -6

# room_tone (8 s): the building's own air, heard in every room under everything else: a dark
# rush from the ducts, a faint 50 Hz plant hum, the slow breathing of the air handling.
L=8
noise rt.rushN brownnoise 10 35
loopify rt.rushN rt.rushL $L 2
loopfx rt.rushL rt.rush $L lowpass 350 tremolo "$(hz 0.125 $L)" 20
noise rt.airN pinknoise 10 36
loopify rt.airN rt.airL $L 2
loopfx rt.airL rt.air $L bandpass 500 0.7q lowpass 900 tremolo "$(hz 0.25 $L)" 30
gen rt.plant synth $L sine 50 synth $L sine mix 100 vol 0.4
mix rt rt.rush rt.air*0.35 rt.plant*0.08
loopfx rt rt.done $L highpass 30 lowpass 1000 reverb 40 50 60
finish_loop rt.done room_tone -8

# music_ambient (48 s): the basement itself. Detuned low saws beating slowly, a fifth that
# swells and fades, a minor-second rub now and then, a faint glassy pair high up, wind and
# rumble from the ducts, one distant metal groan and one drip per lap, all in a long reverb.
L=48
gen ma.drone synth $L sawtooth "$(hz 55 $L)" synth $L sawtooth mix "$(hz 55.21 $L)" vol 0.5 \
  synth $L sine mix "$(hz 110 $L)" synth $L sine mix "$(hz 110.31 $L)" vol 0.3
loopfx ma.drone ma.droneF $L lowpass 600 tremolo 0.0625 55
gen ma.fifth synth $L triangle "$(hz 82.5 $L)" synth $L triangle mix "$(hz 164.98 $L)" vol 0.5
loopfx ma.fifth ma.fifthF $L lowpass 900 tremolo "$(hz 0.0833 $L)" 70
gen ma.rub synth $L sine "$(hz 233.08 $L)" synth $L sine mix "$(hz 246.94 $L)" vol 0.5 \
  tremolo "$(hz 0.0417 $L)" 100
gen ma.glass synth $L sine "$(hz 880 $L)" synth $L sine mix "$(hz 932.33 $L)" vol 0.5 \
  tremolo "$(hz 0.0208 $L)" 100 tremolo 5 20
noise ma.windN pinknoise 52 32
loopify ma.windN ma.windL $L 4
loopfx ma.windL ma.wind $L bandpass 700 0.5q lowpass 2000 tremolo 0.0625 60
noise ma.rumbleN brownnoise 52 33
loopify ma.rumbleN ma.rumbleL $L 4
loopfx ma.rumbleL ma.rumble $L lowpass 220 tremolo 0.125 30
gen ma.groan synth 3.5 sawtooth 110:92 vol 0.4 bandpass 400 2q fade h 1.2 -0 1.8
strike ma.drip "1234:1.2:1 2710:0.6:0.4 4020:0.3:0.2"
gen ma.silence synth $L sine 0 vol 0
mix ma.events ma.silence ma.groan@21*0.5 ma.drip@37*0.12
fx ma.events ma.eventsL trim 0 $L
mix ma ma.droneF ma.fifthF*0.6 ma.rub*0.2 ma.glass*0.08 ma.wind*0.2 ma.rumble*0.5 \
  ma.eventsL*1.2
loopfx ma ma.done $L highpass 35 reverb 85 40 100 100 30 lowpass 5000
finish_loop ma.done music_ambient -3

# menu_ambient (20 s): the title screen: a quieter, simpler bed in D, one slow breath per lap.
L=20
gen mn.drone synth $L sawtooth "$(hz 73.42 $L)" synth $L sawtooth mix "$(hz 73.55 $L)" vol 0.5 \
  synth $L sine mix "$(hz 146.83 $L)" vol 0.6
loopfx mn.drone mn.droneF $L lowpass 450 tremolo 0.05 50
gen mn.third synth $L triangle "$(hz 87.31 $L)" tremolo 0.1 80
gen mn.high synth $L sine "$(hz 587.33 $L)" synth $L sine mix "$(hz 622.25 $L)" vol 0.5 \
  tremolo 0.05 100
noise mn.bedN brownnoise 24 34
loopify mn.bedN mn.bedL $L 3
loopfx mn.bedL mn.bed $L lowpass 300 tremolo 0.15 50
mix mn mn.droneF mn.third*0.4 mn.high*0.04 mn.bed*0.7
loopfx mn mn.done $L highpass 35 reverb 80 50 100 100 30
finish_loop mn.done menu_ambient -10

# =============================================================================================
# Stings and story cues
# =============================================================================================

# sting_kill: Morvane has the player: a sub boom, a distorted dissonant cluster, a shrieking
# string-like pair on top and a burst of noise, all hitting at once.
gen sk.boom synth 1.4 sine 70/28 $(decay 1.4 2)
noise sk.rumble brownnoise 0.7 50 lowpass 200 $(decay 0.7 2)
gen sk.cluster synth 2.0 sawtooth 277.18 synth 2.0 sawtooth mix 293.66 vol 0.5 \
  synth 2.0 sawtooth mix 415.3 synth 2.0 sawtooth mix 440 vol 0.5 \
  synth 2.0 sawtooth mix 622.25 vol 0.3 overdrive 12 lowpass 6000 fade t 0.004 $(decay 2.0 2)
gen sk.shriek synth 1.6 sine 1760:2200 synth 1.6 sine mix 1865:2350 vol 0.5 tremolo 13 70 \
  fade t 0.02 $(decay 1.6 2)
noise sk.blast whitenoise 0.3 51 bandpass 2500 0.5q $(decay 0.3 3)
mix sk sk.boom sk.rumble sk.cluster*0.8 sk.shriek*0.3 sk.blast*0.6
fx sk sk.rev pad 0 0.8 reverb 60 50 80
finish sk.rev sting_kill -1 0 0.4 2.2

# sting_apparition: a glimpse of Morvane: a reversed reverb swells up into a cold, close
# cluster that dies away at once.
gen sa.tone synth 0.5 sine 659.26 synth 0.5 sine mix 698.46 vol 0.5 synth 0.5 sine mix 987.77 \
  vol 0.5 $(decay 0.5 2)
noise sa.breath pinknoise 0.5 52 bandpass 3000 1q $(decay 0.5 2)
mix sa.src sa.tone sa.breath*0.5
fx sa.src sa.swell reverse pad 0 1.2 reverb -w 95 30 100 reverse
gen sa.rise synth 1.7 sine 220/440 tremolo 7 40 fade h 1.2 -0 0.4
mix sa sa.swell sa.src@1.2*0.8 sa.rise*0.08
finish sa sting_apparition -2 0 0.25 1.5

# phone_message: the phone on the player's desk gets a message: two bright blips.
strike pm.a "1318.5:0.15:1 2637:0.08:0.3"
strike pm.b "1975.5:0.25:1 3951:0.12:0.3"
mix pm pm.a pm.b@0.12
finish pm phone_message -3 0.003 0.05 0.45

# finale_light: daylight through the last door: a major chord climbing an octave, shimmer and
# air opening up above it.
gen fl.chord synth 3.2 sine 130.81/261.63 synth 3.2 sine mix 196/392 vol 0.5 \
  synth 3.2 sine mix 261.63/523.25 synth 3.2 sine mix 329.63/659.26 vol 0.4
gen fl.shimmer synth 3.2 sine 1046.5 synth 3.2 sine mix 1568 vol 0.5 tremolo 6 40 \
  fade h 2 -0 0.8
noise fl.air pinknoise 3.2 53 highpass 2500 fade h 2.4 -0 0.8
mix fl fl.chord fl.shimmer*0.3 fl.air*0.15
fx fl fl.rev chorus 0.6 0.9 50 0.4 0.25 2 -t pad 0 0.6 reverb 70 30 80
finish fl.rev finale_light -2 1.2 0.8 3.4

check
