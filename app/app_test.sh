#!/usr/bin/env bash
# End-to-end checks of the tollmere executable: app_test.sh CASE TOLLMERE WORKDIR [IMAGE_FACTS]
set -euo pipefail
case_name="$1" app="$2" work="$3" facts="${4:-}"
# Headless unless a case asks for a window, whatever display the test runs beside.
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
rm -rf "$work"
mkdir -p "$work"
out="$work/out.txt"

fail() { echo "FAIL: $*"; echo "--- output:"; cat "$out" 2>/dev/null || true; exit 1; }

# Polls the output for a line, for up to 20 s (the app is started, not timed).
wait_for() {
  for _ in $(seq 1 1200); do
    grep -q -- "$1" "$out" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q -- "$1" "$out" || fail "no line '$1'"
}

case "$case_name" in
  quit_after)
    set +e
    "$app" --headless --quit-after 2 --data-dir "$work/data" >"$out" 2>&1
    rc=$?
    set -e
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    grep -q "Tollmere: quitting" "$out" || fail "quit event not raised"
    frames=$(sed -n 's/^Tollmere: quit after \([0-9]*\) frames.*/\1/p' "$out")
    fps=$(sed -n 's/^Tollmere: quit after .* at \([0-9]*\) fps)$/\1/p' "$out")
    [ -n "$frames" ] && [ -n "$fps" ] || fail "no frame count or rate"
    # Paced to the target rate: never faster. How far behind it falls depends on the machine's load,
    # which a test cannot judge (the frame benchmark measures speed).
    [ "$frames" -le $((2 * fps + 5)) ] || fail "$frames frames in 2 s: not paced to $fps fps"
    [ "$frames" -ge 1 ] || fail "no frame ran in 2 s"
    [ -d "$work/data" ] || fail "data folder not created"
    ;;
  help)
    "$app" --help >"$out" 2>&1 || fail "--help failed"
    for opt in --headless --window --screenshot --frame-stats --data-dir --resources --quit-after --help SIGINT SIGTERM SIGUSR1 SIGUSR2; do
      grep -q -- "$opt" "$out" || fail "--help does not list $opt"
    done
    ;;
  unknown_option)
    set +e
    "$app" --no-such-option >"$out" 2>&1
    rc=$?
    "$app" --quit-after soon >>"$out" 2>&1
    rc2=$?
    set -e
    [ "$rc" -eq 2 ] || fail "unknown option: exit code $rc"
    [ "$rc2" -eq 2 ] || fail "bad --quit-after value: exit code $rc2"
    grep -q "unknown option '--no-such-option'" "$out" || fail "no error line"
    ;;
  signals)
    XDG_DATA_HOME="$work/xdg" "$app" --quit-after 30 >"$out" 2>&1 &
    pid=$!
    wait_for "Tollmere: running headless"
    kill -USR1 "$pid"
    wait_for "Tollmere: focus lost"
    kill -USR2 "$pid"
    wait_for "Tollmere: focus regained"
    kill -TERM "$pid"
    set +e
    wait "$pid"
    rc=$?
    set -e
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
    grep -q "Tollmere: quitting" "$out" || fail "quit event not raised on SIGTERM"
    [ -d "$work/xdg/tollmere" ] || fail "default data folder not created under XDG_DATA_HOME"
    # SIGINT quits as cleanly (the handler is installed even where a background job ignores it).
    "$app" --quit-after 30 --data-dir "$work/data" >"$out" 2>&1 &
    pid=$!
    wait_for "Tollmere: running headless"
    kill -INT "$pid"
    set +e
    wait "$pid"
    rc=$?
    set -e
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGINT"
    grep -q "Tollmere: quitting" "$out" || fail "quit event not raised on SIGINT"
    ;;
  scene)
    # The shipped game scene loads without content errors.
    "$app" --quit-after 0.3 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    grep -q "Loaded scene 'Game' from scenes/Game.json: [0-9]* objects*$" "$out" || fail "game scene not loaded cleanly"
    # Another content folder: its scene is the one loaded; a damaged one is reported and the app still runs.
    mkdir -p "$work/content/scenes"
    echo '{"objects": [{"name": "Probe"}]}' >"$work/content/scenes/Game.json"
    "$app" --quit-after 0.3 --data-dir "$work/data" --resources "$work/content" >"$out" 2>&1 || fail "exit code $?"
    grep -q "Loaded scene 'Game' from scenes/Game.json: 1 object$" "$out" || fail "--resources not used"
    echo '{"objects": [' >"$work/content/scenes/Game.json"
    "$app" --quit-after 0.3 --data-dir "$work/data" --resources "$work/content" >"$out" 2>&1 || fail "exit code $? on a damaged scene"
    grep -q "^scenes/Game.json: parse error.*nothing loaded$" "$out" || fail "damaged scene not reported"
    grep -q "Tollmere: quitting" "$out" || fail "no clean quit after a damaged scene"
    set +e
    "$app" --quit-after 0 --data-dir "$work/data" --resources "$work/none" >"$out" 2>&1
    rc=$?
    set -e
    [ "$rc" -eq 1 ] || fail "missing content folder: exit code $rc"
    grep -q "no game content in" "$out" || fail "missing content folder not reported"
    ;;
  sdk)
    # The SDK starts with the shipped configuration beside the game and stops cleanly at quit.
    "$app" --headless --quit-after 0.5 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    grep -q "^'Core' initialization finished with success\.$" "$out" || fail "SDK not started"
    grep -q "^Tollmere: SDK started$" "$out" || fail "Core not started at its first use"
    grep -q "^Deinitializing Core class of type 'Vantorin.Core'$" "$out" || fail "SDK not deinitialized"
    grep -q "^Tollmere: SDK stopped$" "$out" || fail "SDK stop not completed"
    if grep -q "Missing required services\|Exception while initializing services" "$out"; then fail "SDK start reported errors"; fi
    ;;
  consent)
    # The consent service asks the three consent types at SDK start over the simulated bridge classes.
    "$app" --headless --quit-after 2 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    grep -q "^ConsentService AskForConsentAutomatically automatic ask types 'All'\.$" "$out" || fail "consent not asked at start"
    for view in "AgeCompliance using view UserAgeRangeConsentView" "Legal using view UsercentricsConsentView" \
      "AdvertisingIdentifier using view AdvertisingIdentifierConsentView"; do
      grep -q "^ConsentService AskForConsentAsync for type $view\. Result is $" "$out" || fail "no result of $view"
    done
    grep -q "^type=Legal service=diWdt4yLB status=Granted contextFlags=None$" "$out" || fail "legal consents not answered"
    grep -q "^type=AdvertisingIdentifier service=none status=Granted contextFlags=None$" "$out" || fail "advertising identifier not answered"
    grep -q "^ConsentService ApplyConsentChange updated AgeCompliance consent\. status=Granted contextFlags=None$" "$out" \
      || fail "consents not applied"
    ;;
  app_values)
    # Product name, version and identifier come from the content folder, the folders from it and --data-dir.
    content="$work/content"
    mkdir -p "$content/scenes"
    echo '{"objects": []}' >"$content/scenes/Game.json"
    echo '{"productName": "Probe", "version": "2.5.1", "identifier": "org.example.probe"}' >"$content/Application.json"
    "$app" --quit-after 0.2 --data-dir "$work/data" --resources "$content" >"$out" 2>&1 || fail "exit code $?"
    line=$(grep "^Tollmere: Probe " "$out") || fail "no application values line"
    expected="Tollmere: Probe 2.5.1 (org.example.probe); data $content; streaming assets $content/StreamingAssets; persistent $work/data; cache $work/data/Cache"
    [ "$line" = "$expected" ] || fail "values: '$line'"
    [ -d "$work/data/Cache" ] || fail "cache folder not created"
    # The shipped content names the game; a damaged file is reported and the built-in values stay.
    "$app" --quit-after 0.2 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    grep -q "^Tollmere: Tollmere 1.0.0 (com.vorlgames.tollmere); " "$out" || fail "shipped values not read"
    echo '{"productName": ' >"$content/Application.json"
    "$app" --quit-after 0.2 --data-dir "$work/data" --resources "$content" >"$out" 2>&1 || fail "exit code $? on a damaged file"
    grep -q "^Application.json: not a JSON object" "$out" || fail "damaged file not reported"
    grep -q "^Tollmere: Tollmere 1.0.0 (com.vorlgames.tollmere); " "$out" || fail "built-in values not kept"
    ;;
  save_slots)
    # Runs of 10 s on one data folder, each losing the focus after 7 s (the focus save needs 5 s of game time).
    template="$(cd "$(dirname "$0")/.." && pwd)/data/Saves/InitialSave.txt"
    data="$work/data"
    run_with_focus_loss() {
      started=$(date +%s.%N)
      "$app" --headless --data-dir "$data" --quit-after 10 >"$out" 2>&1 &
      pid=$!
      wait_for "isControlsTutorialCompleted"
      sleep "$(awk -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { d = 7 - (n - s); print (d > 0 ? d : 0) }')"
      kill -USR1 "$pid"
      set +e
      wait "$pid"
      rc=$?
      set -e
      [ "$rc" -eq 0 ] || fail "exit code $rc"
      grep -q "^Saving state on exit " "$out" || fail "no focus save"
      cp "$out" "$work/out-$1.txt"
    }
    runs_in() { sed -n 's/^int "Game_Runs" \([0-9]*\)$/\1/p' "$data/$1"; }

    run_with_focus_loss first
    cmp -s "$data/save" "$template" || fail "slot 'save' is not the template"
    [ -f "$data/save_1" ] || fail "no save_1 after the focus save"
    [ ! -e "$data/save_2" ] || fail "an extra slot was written"
    [ "$(runs_in save_1)" = 1 ] || fail "save_1 counts '$(runs_in save_1)' runs"
    grep -q "First game run!" "$out" || fail "the first run was not seen as one"

    # The second run loads save_1 (its one run becomes two) and its focus save goes to save_2.
    run_with_focus_loss second
    grep -q "First game run!" "$out" && fail "the second run started from the template"
    [ "$(runs_in save_2)" = 2 ] || fail "save_2 counts '$(runs_in save_2)' runs: save_1 was not loaded"

    # A cut newest slot is walked past: save_1 loads, stays as it was, and the next write goes to save_3.
    cp "$data/save_1" "$work/save_1.before"
    head -c 300 "$data/save_2" >"$work/cut" && mv "$work/cut" "$data/save_2"
    cp "$data/save_2" "$work/save_2.cut"
    run_with_focus_loss third
    grep -q "slot save_2 is unreadable" "$out" || fail "the cut slot was not reported"
    [ "$(runs_in save_3)" = 2 ] || fail "save_3 counts '$(runs_in save_3)' runs: save_1 was not loaded"
    cmp -s "$data/save_1" "$work/save_1.before" || fail "save_1 changed"
    cmp -s "$data/save_2" "$work/save_2.cut" || fail "the cut save_2 was touched"
    ;;
  headless)
    # --headless never starts the video system: a driver that cannot work would be reported if it did.
    SDL_VIDEODRIVER=no-such-driver "$app" --headless --quit-after 0.3 --data-dir "$work/data" --screenshot "$work/shot.png" \
      >"$out" 2>&1 || fail "exit code $?"
    grep -q "^Tollmere: running headless$" "$out" || fail "no headless line"
    grep -q "no window:" "$out" && fail "--headless tried to open a window"
    grep -q "Tollmere: no window, so no screenshot" "$out" || fail "a screenshot without a window was not reported"
    [ ! -e "$work/shot.png" ] || fail "a screenshot was written without a window"
    # No display at all: headless, with one line saying so.
    "$app" --quit-after 0.3 --data-dir "$work/data" --frame-stats >"$out" 2>&1 || fail "exit code $?"
    [ "$(grep -c "^Tollmere: running headless (no display)$" "$out")" = 1 ] || fail "no 'no display' line"
    grep -q "^Tollmere: Frame time: mean [0-9.]* ms, 95th percentile [0-9.]* ms, [0-9]* frames$" "$out" || fail "no frame figures"
    # A display that cannot be used: headless, saying why.
    SDL_VIDEODRIVER=no-such-driver "$app" --quit-after 0.3 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    grep -q "^Tollmere: running headless (no window: no video: " "$out" || fail "an unusable display was not reported"
    set +e
    "$app" --window 1280by720 >"$out" 2>&1
    rc=$?
    set -e
    [ "$rc" -eq 2 ] || fail "bad --window value: exit code $rc"
    grep -q "option '--window' needs a size such as 1280x720, not '1280by720'" "$out" || fail "bad size not reported"
    ;;
  window_offscreen)
    # The offscreen driver draws without an X server; the size given is the screen's, portrait too.
    for size in 640x360 360x640; do
      SDL_VIDEODRIVER=offscreen "$app" --quit-after 1.5 --window "$size" --data-dir "$work/data" \
        --screenshot "$work/shot-$size.png" --frame-stats >"$out" 2>&1 || fail "exit code $? at $size"
      grep -q "^Tollmere: window $size on offscreen (" "$out" || fail "no offscreen window of $size"
      grep -q "^Tollmere: Frame time: mean" "$out" || fail "no frame figures"
      grep -q "Tollmere: quitting" "$out" || fail "no clean quit"
      read -r got colours commonest <<<"$("$facts" "$work/shot-$size.png")" || fail "screenshot unreadable"
      [ "$got" = "$size" ] || fail "screenshot of $got, window $size"
      [ "$commonest" != 000000 ] || fail "the screenshot at $size is blank"
    done
    # Quitting from outside while the window is open (as closing it does) ends cleanly too.
    SDL_VIDEODRIVER=offscreen "$app" --quit-after 30 --data-dir "$work/data" >"$out" 2>&1 &
    pid=$!
    wait_for "Tollmere: window 1280x720 on offscreen"
    kill -TERM "$pid"
    set +e
    wait "$pid"
    rc=$?
    set -e
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM with a window"
    grep -q "Tollmere: quitting" "$out" || fail "quit event not raised with a window"
    # What a scene's data holds is drawn: a lit orange box in front of the camera.
    mkdir -p "$work/content/scenes"
    cat >"$work/content/scenes/Game.json" <<'JSON'
{"objects": [
  {"name": "Eye", "tag": "MainCamera", "transform": {"position": [0, 1, -4], "rotation": [10, 0, 0]},
   "components": [{"type": "Camera", "fields": {"clearColor": "#203040"}}]},
  {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light"}]},
  {"name": "Crate", "transform": {"rotation": [0, 30, 0]},
   "components": [{"type": "MeshRenderer", "fields": {"materialColor": "#FF8020"}}]}
]}
JSON
    SDL_VIDEODRIVER=offscreen "$app" --quit-after 0.5 --window 320x180 --data-dir "$work/data" --resources "$work/content" \
      --screenshot "$work/crate.png" >"$out" 2>&1 || fail "exit code $? with the crate scene"
    read -r got colours commonest <<<"$("$facts" "$work/crate.png")" || fail "screenshot unreadable"
    [ "$commonest" = 203040 ] || fail "the camera's clear colour is not the background ($commonest)"
    [ "$colours" -ge 3 ] || fail "the crate is not drawn ($colours colours)"
    ;;
  window_xvfb)
    # The real window on the X11 driver, under a virtual X server.
    command -v xvfb-run >/dev/null || { echo "xvfb-run missing (scripts/setup installs it)"; exit 1; }
    xvfb-run -a -s "-screen 0 1920x1080x24" "$app" --quit-after 3 --data-dir "$work/data" --screenshot "$work/shot.png" \
      >"$out" 2>&1 || fail "exit code $? under Xvfb"
    grep -q "^Tollmere: window 1280x720 on x11 (" "$out" || fail "no X11 window"
    grep -q "Tollmere: quitting" "$out" || fail "no clean quit"
    read -r got colours commonest <<<"$("$facts" "$work/shot.png")" || fail "screenshot unreadable"
    [ "$got" = 1280x720 ] || fail "screenshot of $got"
    [ "$commonest" != 000000 ] || fail "the screenshot is blank"
    [ "$colours" -ge 3 ] || fail "the game scene is not drawn ($colours colours)"
    ;;
  *) echo "unknown case $case_name"; exit 1 ;;
esac
echo "ok: $case_name"
