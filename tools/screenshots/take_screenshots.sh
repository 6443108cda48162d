#!/bin/sh
# Takes the pictures of the README: the first cell as the player sees it (an outlined item, the
# pause screen), every room of the building, Morvane close up, the finale,
# the main menu and the intro, each from a fixed camera pose (--view) at a fixed frame of a seeded
# run, into docs/screenshots/. Rerun it whenever the look changes:
#
#     tools/screenshots/take_screenshots.sh [NAME ...]     # all of them, or only those named
#
# Needs the built game (build/src/app/abismo; ./play or cmake builds it); no display is needed.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${ABISMO:-$root/build/src/app/abismo}
out=$root/docs/screenshots
scripts=$root/tools/screenshots
[ -x "$game" ] || { echo "take_screenshots: no game at $game (build it first)" >&2; exit 1; }
mkdir -p "$out"

# name | scene | frames | view (X,Y,Z,YAW,PITCH[@OBJECT]; YAW 0 north, 90 west) | script
shots() {
    cat <<'LIST'
first_room        | 2 | 330 |                                  |
outlined_item     | 2 | 300 |                                  | outlined_item.txt
pause_screen      | 2 | 330 |                                  | pause.txt
room_cell_1       | 2 | 300 | -16.45,2.1,-10.8,38,-22         |
room_cell_block   | 2 | 300 | -19.5,1.75,-9.3,-90,-6           |
room_dialers      | 2 | 300 | -12,1.55,-8.45,0,-6              |
room_cell_3       | 2 | 300 | -8.45,2.2,-11.0,55,-28           |
room_cell_corridor| 2 | 300 | -7.5,1.8,-14.4,-125,-8           |
room_main_corridor| 2 | 300 | -19.4,1.8,-6.0,-90,-4            |
room_meeting_room | 2 | 300 | 14.5,1.7,-9.0,54,12              | lights_on.txt
room_cafe         | 2 | 300 | -10.6,2.3,-3.6,135,-18           |
room_office_a     | 2 | 300 | -2.5,2.3,-3.5,128,-18            |
room_sentence_machine | 2 | 300 | -7.1,1.75,1.75,165,-10     |
room_office_b     | 2 | 300 | 3.2,2.3,-3.4,155,-18             |
room_server_room  | 2 | 300 | -6.0,2.2,3.4,180,-14             |
room_lobby        | 2 | 300 | 19.4,2.2,-3.4,150,-10            |
lobby_exit_doors  | 2 | 300 | 13,1.6,3.5,180,2                 |
morvane_close_up  | 2 | 520 | 0,1.95,-1.3,180,-2@Morvane        |
finale            | 2 | 500 | 13,1.6,4.0,180,4                 | finale.txt
main_menu         | 0 | 200 |                                  |
intro_phone       | 1 | 330 |                                  |
LIST
}

fail=0
list=$(mktemp)
trap 'rm -f "$list"' EXIT
shots >"$list"
while IFS='|' read -r name scene frames view script; do
    name=$(echo "$name" | tr -d ' ')
    if [ $# -gt 0 ]; then
        want=no
        for n in "$@"; do [ "$n" = "$name" ] && want=yes; done
        [ $want = yes ] || continue
    fi
    args="--scene $(echo $scene) --frames $(echo $frames) --seed 1 --render-scale 1 --window 960x540"
    view=$(echo "$view" | tr -d ' ')
    script=$(echo "$script" | tr -d ' ')
    [ -n "$view" ] && args="$args --view=$view"
    [ -n "$script" ] && args="$args --script $scripts/$script"
    echo "take_screenshots: $name.png"
    # shellcheck disable=SC2086
    if ! "$game" $args --screenshot "$out/$name.png" >/dev/null 2>"$out/.$name.log"; then
        echo "take_screenshots: $name failed:" >&2
        cat "$out/.$name.log" >&2
        fail=1
    fi
    rm -f "$out/.$name.log"
done <"$list"
exit $fail
