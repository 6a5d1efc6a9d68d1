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

# Runs a command that may fail and leaves its exit code in rc.
rc_of() { set +e; "$@"; rc=$?; set -e; }
# Empties the output before a background start, so that a wait cannot find its line in the last run's output
# (the started shell opens the file only later).
fresh_out() { : >"$out"; }
# Polls the output for a line, for up to 20 s (the app is started, not timed).
wait_for() {
  for _ in $(seq 1 1200); do
    grep -q -- "$1" "$out" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q -- "$1" "$out" || fail "no line '$1'"
}

# The newest sequence number among the slot files of a data folder (empty when none is numbered).
highest_sequence() {
  local best="" n f
  for f in "$1/save" "$1/save_1" "$1/save_2" "$1/save_3"; do
    [ -f "$f" ] || continue
    n=$(sed -n 's/^int "Sequence" \([0-9]*\)$/\1/p' "$f")
    [ -n "$n" ] && { [ -z "$best" ] || [ "$n" -gt "$best" ]; } && best=$n
  done
  echo "$best"
}
# Temporary files of writes cut short, beside the slots and the preferences.
leftovers() { find "$1" -maxdepth 1 -name '.*.tmp' | sort; }
# Takes the focus away until the game writes one more focus save (it needs 5 s of game time, which
# lags behind real time on a loaded machine), then gives it back.
focus_save() {
  local before
  before=$(grep -c "^Saving state on exit " "$out" || true)
  for _ in $(seq 1 60); do
    kill -USR1 "$pid"
    sleep 0.25
    if [ "$(grep -c "^Saving state on exit " "$out" || true)" -gt "$before" ]; then
      kill -USR2 "$pid"
      return 0
    fi
    kill -USR2 "$pid"
    sleep 0.25
  done
  fail "no focus save"
}
# A played save (a first run's focus save, set on day 9 and level 3) as the only slot of folder $1.
# A hand-edited save ends with a plain "end", which the store reads without a checksum.
make_played_save() {
  local folder="$1" out="$work/played.txt"
  mkdir -p "$folder"
  fresh_out
  "$app" --headless --data-dir "$folder" --quit-after 60 >"$out" 2>&1 &
  pid=$!
  wait_for "isControlsTutorialCompleted"
  focus_save
  kill -TERM "$pid"
  wait "$pid" || fail "the played run failed"
  [ -f "$folder/save_1" ] || fail "no played save"
  sed -e 's/^int "DateTime_Day" .*/int "DateTime_Day" 9/' -e 's/^int "Level" .*/int "Level" 3/' \
      -e 's/^int "Exp" .*/int "Exp" 40/' -e 's/^end .*/end/' "$folder/save_1" >"$folder/played"
  rm -f "$folder/save" "$folder/save_1" "$folder/Preferences.txt"
  mv "$folder/played" "$folder/save_1"
}

case "$case_name" in
  quit_after)
    rc_of "$app" --headless --quit-after 2 --data-dir "$work/data" >"$out" 2>&1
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
    fresh_out
    XDG_DATA_HOME="$work/xdg" "$app" --quit-after 30 >"$out" 2>&1 &
    pid=$!
    wait_for "Tollmere: running headless"
    kill -USR1 "$pid"
    wait_for "Tollmere: focus lost"
    kill -USR2 "$pid"
    wait_for "Tollmere: focus regained"
    kill -TERM "$pid"
    rc_of wait "$pid"
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
    grep -q "Tollmere: quitting" "$out" || fail "quit event not raised on SIGTERM"
    [ -d "$work/xdg/tollmere" ] || fail "default data folder not created under XDG_DATA_HOME"
    # SIGINT quits as cleanly (the handler is installed even where a background job ignores it).
    fresh_out
    "$app" --quit-after 30 --data-dir "$work/data" >"$out" 2>&1 &
    pid=$!
    wait_for "Tollmere: running headless"
    kill -INT "$pid"
    rc_of wait "$pid"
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
    # A damaged game scene ends the start: nothing runs on without it.
    echo '{"objects": [' >"$work/content/scenes/Game.json"
    rc_of "$app" --quit-after 0.3 --data-dir "$work/data" --resources "$work/content" >"$out" 2>&1
    [ "$rc" -eq 1 ] || fail "exit code $rc on a damaged scene"
    grep -q "^scenes/Game.json: parse error.*nothing loaded$" "$out" || fail "damaged scene not reported"
    grep -q "^tollmere: cannot start: the game scene scenes/Game.json is missing or damaged$" "$out" || fail "no start error"
    rc_of "$app" --quit-after 0 --data-dir "$work/data" --resources "$work/none" >"$out" 2>&1
    [ "$rc" -eq 1 ] || fail "missing content folder: exit code $rc"
    grep -q "no game content in" "$out" || fail "missing content folder not reported"
    ;;
  sdk)
    # The SDK starts with the shipped configuration beside the game and stops cleanly at quit.
    "$app" --headless --quit-after 0.5 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    grep -q "^'Core' initialization finished with success\.$" "$out" || fail "SDK not started"
    grep -q "^Tollmere: SDK started$" "$out" || fail "Core not started at its first use"
    grep -q "^Initialize service of type 'Vantorin.BusinessLogic.BusinessLogicService'$" "$out" || fail "business logic not started"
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
  ads)
    # With the shipped configuration the ads service builds the banner, interstitial and rewarded controllers,
    # whose MAX providers load once the simulated consent and attribution let MAX start; play goes on.
    "$app" --headless --quit-after 10 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    grep -q "^\[AlmaxInitializer\] SDK Initialized$" "$out" || fail "MAX did not start"
    for unit in Interstitial Rewarded; do
      grep -q "Prepare SUCCESS for I${unit}AdResult, provider: AlMax${unit}Provider" "$out" || fail "no $unit ad loaded through MAX"
    done
    # The more-games page is a unit of its own, served by house ads only; their queue service is a placeholder,
    # so that unit alone keeps waiting and retrying.
    grep -q "Controller not created for IMoreGamesAdResult" "$out" && fail "the more-games unit has no controller"
    grep -q "^\[Advertisements : PrepareOrTimeout\] Calling Prepare on CrossPromoMoreGamesProvider" "$out" \
      || fail "the more-games unit did not ask its house-ad provider"
    grep -qE "(Banner|Interstitial|Rewarded)Controller\] Retrying prepare" "$out" && fail "a prepare was retried"
    # The units take the pattern selector the shipped records name, without a selector error or warning.
    grep -q "^\[AdvertisementsConfigNode\] PatternSelector detected\." "$out" || fail "no pattern selector"
    grep -q "Could not find .*selector type\|NO SELECTOR TYPE\|is locked to PatternSelector" "$out" \
      && fail "a selector error or warning"
    # The banner unit has its controller, whose MAX banner loads hidden until the game asks for it.
    grep -q "no banner controller" "$out" && fail "the banner unit has no controller"
    grep -q "Prepare SUCCESS for IBannerAdResult, provider: AlMaxBannerProvider" "$out" || fail "no banner loaded through MAX"
    grep -q "Tollmere: quitting" "$out" || fail "play did not go on to the quit"
    # With a mediation source that is not there, bidding stands in: each unit's auction asks the placeholder
    # proxy and fails offline. The unit's selection waits for its house-ad provider as well, whose ad may still
    # come once the queue service answers, so the failed auction is not retried meanwhile; the quit is clean.
    content="$work/content"
    cp -r "$(cd "$(dirname "$0")/.." && pwd)/data" "$content"
    sed -i 's/"mediationProviderSource": "[^"]*"/"mediationProviderSource": "Tollmere.Missing.MediationSource"/' "$content/Core/config.json"
    fresh_out
    "$app" --headless --quit-after 10 --data-dir "$work/data" --resources "$content" >"$out" 2>&1 || fail "exit code $? without mediation"
    for unit in Interstitial Rewarded; do
      grep -q "^\[Advertisements:GetProviders\] Mediation provider source 'Tollmere.Missing.MediationSource' could not be resolved for I${unit}AdResult" \
        "$out" || fail "missing $unit mediation source not reported"
      grep -q "^\[Advertisements:PrepareOrTimeout\] Prepare FAILED for Bidding${unit}AdProvider, state:PrepareFailed" "$out" \
        || fail "no $unit auction"
      grep -q "^\[CrossPromo${unit}Provider:WaitForAdReady\] Waiting for ad\.$" "$out" || fail "$unit does not wait for a house ad"
      grep -q "^\[Advertisements:${unit}Controller\] Retrying prepare" "$out" && fail "$unit retried instead of waiting for a house ad"
    done
    grep -q "^OpenRtbService :: Sending bid request to https://bidding\.tollmere\.example/api/runtime/open-rtb-proxy\.$" "$out" \
      || fail "the auction did not go to the shipped proxy"
    grep -q "Tollmere: quitting" "$out" || fail "play did not go on to the quit without mediation"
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
      fresh_out
      "$app" --headless --data-dir "$data" --quit-after 10 >"$out" 2>&1 &
      pid=$!
      wait_for "isControlsTutorialCompleted"
      sleep "$(awk -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { d = 7 - (n - s); print (d > 0 ? d : 0) }')"
      kill -USR1 "$pid"
      rc_of wait "$pid"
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
  kill_saves)
    # Runs of the game on a played save, each losing and regaining the focus (a save each time) and
    # killed at a random moment. Every start must load the newest slot on disk and find no temporary
    # file left. Four folders at once keep the run time modest.
    runs="${KILL_RUNS:-40}" lanes=4
    make_played_save "$work/seed"
    lane() {
      local n="$1" data="$work/lane-$1" run highest loaded
      RANDOM=$((n * 7919 + $$))
      cp -r "$work/seed" "$data"
      for run in $(seq "$n" "$lanes" "$runs"); do
        out="$work/run-$run.txt"
        highest=$(highest_sequence "$data")
        fresh_out
        "$app" --headless --data-dir "$data" --quit-after 60 >"$out" 2>&1 &
        pid=$!
        wait_for "^DataSaver: loaded slot "
        if [ -n "$highest" ]; then
          loaded=$(sed -n 's/^DataSaver: loaded slot .* (sequence \([0-9]*\))$/\1/p' "$out")
          [ "$loaded" = "$highest" ] || fail "run $run loaded sequence '$loaded', the newest on disk is $highest"
        else
          grep -q "^DataSaver: loaded slot save_1 (written before slots were numbered)$" "$out" || fail "run $run: the played save was not loaded"
        fi
        [ -z "$(leftovers "$data")" ] || fail "run $run: temporary files left after the start: $(leftovers "$data")"
        wait_for "isControlsTutorialCompleted"
        # Saving from here on; then more focus changes, and the kill somewhere among their saves.
        focus_save
        local until_kill=$((RANDOM % 1500)) waited=0
        while [ "$waited" -lt "$until_kill" ]; do
          kill -USR1 "$pid" 2>/dev/null || true
          sleep 0.02
          kill -USR2 "$pid" 2>/dev/null || true
          sleep 0.02
          waited=$((waited + 40))
        done
        sleep "0.0$((RANDOM % 10))"
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
      done
    }
    lane_pids=()
    for n in $(seq 1 "$lanes"); do
      ( lane "$n" ) >"$work/lane-$n.txt" 2>&1 &
      lane_pids+=($!)
    done
    failed=0
    for n in $(seq 1 "$lanes"); do
      wait "${lane_pids[$((n - 1))]}" || { failed=1; cat "$work/lane-$n.txt"; }
    done
    [ "$failed" -eq 0 ] || fail "a kill run failed"
    # The last start of each folder loads the newest slot of the last kill.
    for n in $(seq 1 "$lanes"); do
      data="$work/lane-$n" out="$work/last-$n.txt"
      highest=$(highest_sequence "$data")
      "$app" --headless --data-dir "$data" --quit-after 0.5 >"$out" 2>&1 || fail "the last start of folder $n failed"
      grep -q "^DataSaver: loaded slot .* (sequence $highest)$" "$out" || fail "the last start of folder $n did not load sequence $highest"
      [ -z "$(leftovers "$data")" ] || fail "temporary files left in folder $n"
    done
    saves=$(cat "$work"/run-*.txt | grep -c "^DATA SAVER : SAVE DATA$" || true)
    lagging=$(cat "$work"/run-*.txt "$work"/last-*.txt | grep -c "^DataSaver: the slot preference named " || true)
    echo "kill_saves: $runs runs, $saves saves, $lagging starts after a kill between a slot and its preference"
    ;;
  rejected_slots)
    # Every slot lacks a field this build reads: they are kept aside, a new game starts and the player
    # is told; the saves that follow leave the kept files as they were.
    data="$work/data"
    make_played_save "$data"
    grep -v '^int "Exp" ' "$data/save_1" >"$work/lacking"
    for slot in save save_1 save_2 save_3; do cp "$work/lacking" "$data/$slot"; done
    fresh_out
    "$app" --headless --data-dir "$data" --quit-after 60 >"$out" 2>&1 &
    pid=$!
    wait_for "isControlsTutorialCompleted"
    for slot in save save_1 save_2 save_3; do
      grep -q "^DataSaver: slot $slot was rejected (lacks Main/Player/Exp)" "$out" || fail "$slot was not rejected"
    done
    grep -q "^GameManager: the saved game could not be used; the player is told$" "$out" || fail "the player was not told"
    grep -q "^First game run!$" "$out" || fail "no new game"
    for save in 1 2 3 4 5; do focus_save; done
    kill -TERM "$pid"
    rc_of wait "$pid"
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    for slot in save save_1 save_2 save_3; do
      kept=$(find "$data" -maxdepth 1 -name "$slot.rejected-*")
      [ "$(echo "$kept" | grep -c .)" = 1 ] || fail "$slot kept as '$kept'"
      cmp -s "$kept" "$work/lacking" || fail "the kept $slot changed"
      grep -q '^int "Game_Runs" 1$' "$data/$slot" || fail "$slot is not the new game's"
    done
    ;;
  parcel_templates)
    # Without the parcel templates no parcel can be made, yet the next save keeps every parcel record.
    data="$work/data" content="$work/content"
    make_played_save "$data"
    cp -r "$(cd "$(dirname "$0")/.." && pwd)/data" "$content"
    rm "$content"/templates/Package_*.json
    records() { grep -o '^record "Package_[^"]*" .*' "$1" | sort; }
    ids() { sed -n 's/^strings "PackagesIds" \[\(.*\)\]$/\1/p' "$1" | tr ',' '\n' | sort; }
    records "$data/save_1" >"$work/records.before"
    [ "$(grep -c . "$work/records.before")" -ge 3 ] || fail "the played save holds too few parcels"
    fresh_out
    "$app" --headless --data-dir "$data" --resources "$content" --quit-after 60 >"$out" 2>&1 &
    pid=$!
    wait_for "isControlsTutorialCompleted"
    grep -q "could not be made; its record is kept" "$out" || fail "the missing templates were not reported"
    focus_save
    kill -TERM "$pid"
    wait "$pid" || fail "exit code $?"
    [ -f "$data/save_2" ] || fail "no save after the focus loss"
    records "$data/save_2" >"$work/records.after"
    cmp -s "$work/records.before" "$work/records.after" || { diff "$work/records.before" "$work/records.after"; fail "parcel records changed"; }
    [ "$(ids "$data/save_1")" = "$(ids "$data/save_2")" ] || fail "the parcel ids changed"
    ;;
  missing_content)
    # Without the game scene or the template save the start ends at once, changing no file.
    data="$work/data"
    make_played_save "$data"
    source_data="$(cd "$(dirname "$0")/.." && pwd)/data"
    for missing in scenes/Game.json Saves/InitialSave.txt; do
      content="$work/content-$(basename "$missing")"
      cp -r "$source_data" "$content"
      rm "$content/$missing"
      before=$(cd "$data" && find . -type f ! -name .lock -exec md5sum {} + | sort)
      rc_of "$app" --headless --data-dir "$data" --resources "$content" --quit-after 5 >"$out" 2>&1
      [ "$rc" -eq 1 ] || fail "without $missing: exit code $rc"
      grep -q "^tollmere: cannot start: " "$out" || fail "without $missing: no message"
      after=$(cd "$data" && find . -type f ! -name .lock -exec md5sum {} + | sort)
      [ "$before" = "$after" ] || fail "without $missing: files changed"
    done
    # A cut template save is refused as well.
    content="$work/content-cut"
    cp -r "$source_data" "$content"
    head -c 200 "$source_data/Saves/InitialSave.txt" >"$content/Saves/InitialSave.txt"
    rc_of "$app" --headless --data-dir "$data" --resources "$content" --quit-after 5 >"$out" 2>&1
    [ "$rc" -eq 1 ] || fail "with a cut template save: exit code $rc"
    grep -q "^tollmere: cannot start: the template save is damaged" "$out" || fail "cut template save not reported"
    ;;
  second_instance)
    # A second run on a data folder in use says so and ends; the first keeps saving.
    data="$work/data"
    fresh_out
    "$app" --headless --data-dir "$data" --quit-after 60 >"$out" 2>&1 &
    pid=$!
    wait_for "isControlsTutorialCompleted"
    rc_of "$app" --headless --data-dir "$data" --quit-after 5 >"$work/second.txt" 2>&1
    [ "$rc" -eq 1 ] || fail "second run: exit code $rc"
    grep -q "^tollmere: the folder '$data' is in use by another run (process $pid)$" "$work/second.txt" || { cat "$work/second.txt"; fail "second run: no message"; }
    focus_save
    kill -TERM "$pid"
    wait "$pid" || fail "first run: exit code $?"
    # The focus save, and the one the quit makes after losing the focus.
    [ "$(highest_sequence "$data")" -ge 1 ] || fail "the first run's save is not on disk"
    # A folder that cannot be written is reported at start.
    if [ "$(id -u)" != 0 ]; then
      mkdir -p "$work/readonly" && chmod 500 "$work/readonly"
      rc_of "$app" --headless --data-dir "$work/readonly" --quit-after 1 >"$out" 2>&1
      chmod 700 "$work/readonly"
      [ "$rc" -eq 1 ] || fail "read-only folder: exit code $rc"
      grep -q "cannot be written" "$out" || fail "read-only folder not reported"
    fi
    ;;
  failed_save)
    # A save that cannot be written is logged with its reason, and the run ends with exit code 1.
    data="$work/data"
    mkdir -p "$data/save_1" "$data/save_2" "$data/save_3"
    fresh_out
    "$app" --headless --data-dir "$data" --quit-after 60 >"$out" 2>&1 &
    pid=$!
    wait_for "isControlsTutorialCompleted"
    focus_save
    kill -TERM "$pid"
    rc_of wait "$pid"
    [ "$rc" -eq 1 ] || fail "exit code $rc after a failed save"
    grep -q "^DataSaver: the save to save_1 failed: .*; the next save tries again$" "$out" || fail "the failed save was not logged"
    grep -q "^Tollmere: the last save failed$" "$out" || fail "the quit did not report the failed save"
    ;;
  quit_saves)
    # SIGTERM ends a run as a phone closes a game: focus lost first, so the run's progress is saved.
    data="$work/data"
    fresh_out
    "$app" --headless --data-dir "$data" --quit-after 60 >"$out" 2>&1 &
    pid=$!
    wait_for "isControlsTutorialCompleted"
    sleep 8
    kill -TERM "$pid"
    rc_of wait "$pid"
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
    lost=$(grep -n "^Tollmere: focus lost$" "$out" | head -1 | cut -d: -f1)
    quitting=$(grep -n "^Tollmere: quitting$" "$out" | head -1 | cut -d: -f1)
    [ -n "$lost" ] && [ -n "$quitting" ] && [ "$lost" -lt "$quitting" ] || fail "the focus was not lost before the quit"
    grep -q "^Saving state on exit " "$out" || fail "no focus save"
    [ -f "$data/save_1" ] || fail "no save of the run"
    [ "$(sed -n 's/^int "Game_Runs" \([0-9]*\)$/\1/p' "$data/save_1")" = 1 ] || fail "the save does not hold this run"
    ;;
  window_edges)
    # A display that cannot be opened is said so; the game runs headless rather than in an unseen window.
    DISPLAY=:9876 "$app" --quit-after 0.3 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    grep -q "^Tollmere: running headless (no window: the display ':9876' cannot be opened)$" "$out" || fail "the display was not named"
    rc_of "$app" --window 16384x16384 >"$out" 2>&1
    [ "$rc" -eq 2 ] || fail "a window of 16384x16384 was accepted (exit code $rc)"
    # A screenshot that cannot be written says why and fails the run.
    set +e
    SDL_VIDEODRIVER=offscreen "$app" --quit-after 0.5 --window 320x180 --data-dir "$work/data" \
      --screenshot "$work/no-such-folder/shot.png" >"$out" 2>&1
    rc=$?
    set -e
    [ "$rc" -ne 0 ] || fail "a failed screenshot ended with exit code 0"
    grep -q "screenshot not written to .*no-such-folder/shot.png: No such file or directory" "$out" || fail "no reason for the failed screenshot"
    grep -q "no font to draw with" "$out" && fail "the font was reported missing"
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
    rc_of "$app" --window 1280by720 >"$out" 2>&1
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
    fresh_out
    SDL_VIDEODRIVER=offscreen "$app" --quit-after 30 --data-dir "$work/data" >"$out" 2>&1 &
    pid=$!
    wait_for "Tollmere: window 1280x720 on offscreen"
    kill -TERM "$pid"
    rc_of wait "$pid"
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
  firebase_remote_config)
    # With the Firebase patch handler named and the start set to wait for it, the desktop's remote values
    # are fetched and applied before the services start.
    content="$work/content"
    cp -r "$(cd "$(dirname "$0")/.." && pwd)/data" "$content"
    sed -i 's/"remoteConfigHandlerTypeName": "[^"]*"/"remoteConfigHandlerTypeName": "Vantorin.Firebase.FirebaseRemoteConfigHandler"/;
      s/"waitForRemoteConfig": false/"waitForRemoteConfig": true/' "$content/Core/config.json"
    "$app" --headless --quit-after 3 --data-dir "$work/data" --resources "$content" >"$out" 2>&1 || fail "exit code $?"
    order=$(grep -n -m1 -e "^Fetching remote config\.$" "$out" | cut -d: -f1)
    patched=$(grep -n -m1 -e "^Core Config patched with remote diff from Firebase Remote Config\.$" "$out" | cut -d: -f1)
    first_service=$(grep -n -m1 -e "^Will initialize service" "$out" | cut -d: -f1)
    [ -n "$order" ] || fail "no fetch"
    [ -n "$patched" ] || fail "remote values not applied"
    [ -n "$first_service" ] || fail "the services did not start"
    [ "$order" -lt "$patched" ] && [ "$patched" -lt "$first_service" ] || fail "the services started before the fetch ended"
    grep -q "^'Core' initialization finished with success\.$" "$out" || fail "SDK not started"
    ;;
  attribution)
    # Attribution becomes ready once the consent ask is over, and TikTok's SDK initialises after it.
    "$app" --headless --quit-after 3 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    asked=$(grep -n -m1 -e "^ConsentService ApplyConsentChange updated AgeCompliance consent" "$out" | cut -d: -f1)
    ready=$(grep -n -m1 -e "Attribution provider is ready\. uniqueDeviceIdAvailable=True$" "$out" | cut -d: -f1)
    tiktok=$(grep -n -m1 -e "^AndroidTikTokAppEventsService::SDKInitializationSucceeded$" "$out" | cut -d: -f1)
    [ -n "$asked" ] || fail "consent not applied"
    [ -n "$ready" ] || fail "attribution not ready"
    [ -n "$tiktok" ] || fail "TikTok not initialised"
    [ "$asked" -lt "$ready" ] && [ "$ready" -lt "$tiktok" ] || fail "out of order"
    if grep -q "placeholder_tiktok_access_token" "$out"; then fail "the TikTok access token was logged"; fi
    ;;
  tester_overlay)
    # A run that opened the tester overlay leaves it remembered as open; the next run opens it by itself
    # after the SDK starts, with the game's cheats panel among its panels, and quits cleanly.
    content="$work/content"
    cp -r "$(cd "$(dirname "$0")/.." && pwd)/data" "$content"
    sed -i 's/"showOnStartup": false/"showOnStartup": true/' "$content/Core/config.json"
    "$app" --headless --quit-after 2 --data-dir "$work/data" --resources "$content" >"$out" 2>&1 || fail "exit code $?"
    grep -q '^int "TesterGUIVisibilityKey" 1$' "$work/data/Preferences.txt" || fail "the opened overlay was not remembered"
    "$app" --headless --quit-after 2 --data-dir "$work/data" >"$out" 2>&1 || fail "exit code $?"
    started=$(grep -n -m1 "^'Core' initialization finished with success\.$" "$out" | cut -d: -f1)
    generated=$(grep -n -m1 -E '^\[TesterGUI\] (Generation for|not displaying [0-9]+) foldouts' "$out" | cut -d: -f1)
    [ -n "$started" ] || fail "SDK not started"
    [ -n "$generated" ] || fail "the overlay did not open"
    [ "$started" -lt "$generated" ] || fail "the overlay opened before the SDK started"
    grep -q "^Tollmere: SDK stopped$" "$out" || fail "SDK stop not completed"
    ;;
  *) echo "unknown case $case_name"; exit 1 ;;
esac
echo "ok: $case_name"
