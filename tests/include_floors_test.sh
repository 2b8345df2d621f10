#!/usr/bin/env bash
# Fails on an #include that points up a floor:
#   between folders  base/ < arena/ < forms/, tutorial/, report/ < app/
#   inside arena/    the walls, layouts, methods and the world's interface
#                    below the map item and the robot, those below the
#                    planner and the target, all of them below the scene (no
#                    item's file includes the scene's header), and the scene
#                    below the table of the study's arenas, which builds it.
# A file's own header and its folder's floor-mates are fine. It also holds
# the one include style: a file names its own header (and its form's
# generated ui_*.h) bare, every other header of ours by its folder. Run it
# from anywhere: bash tests/include_floors_test.sh
set -uo pipefail
cd "$(dirname "$0")/.."

folder_floor() {
    case "$1" in
    base) echo 0 ;;
    arena) echo 1 ;;
    forms | tutorial | report) echo 2 ;;
    app) echo 3 ;;
    *) echo "" ;;
    esac
}

arena_floor() {
    case "$1" in
    wallmap | targetlayout | selectionbox | controlmethods | arenaworld) echo 0 ;;
    studyconditions | arenamapitem | arenarobot) echo 1 ;;
    goaltarget | groupplanner) echo 2 ;;
    arenascene) echo 3 ;;
    studyarenas) echo 4 ;;
    *) echo "" ;;
    esac
}

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

for folder in base arena forms tutorial report app; do
    floor=$(folder_floor "$folder")
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -f "$file" ] || continue
        stem=$(basename "${file%.*}")
        if [ "$folder" = arena ] && [ -z "$(arena_floor "$stem")" ]; then
            fail "$file: no floor inside arena/ (add it to arena_floor in $0)"
            continue
        fi
        while IFS= read -r included; do
            case "$included" in
            */*) target_folder=${included%%/*} ;;
            *) target_folder=$folder ;;
            esac
            target_floor=$(folder_floor "$target_folder")
            [ -n "$target_floor" ] || continue
            if [ "$target_floor" -gt "$floor" ]; then
                fail "$file includes $included, a floor up"
                continue
            fi
            if [ "$folder" = arena ] && [ "$target_folder" = arena ]; then
                target_stem=$(basename "${included%.*}")
                [ "$target_stem" = "$stem" ] && continue
                target_rank=$(arena_floor "$target_stem")
                if [ -z "$target_rank" ] || [ "$target_rank" -ge "$(arena_floor "$stem")" ]; then
                    fail "$file includes $included, not below it inside arena/"
                fi
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done
done

for file in base/* arena/* forms/* tutorial/* report/* app/* participant/* tools/*; do
    case "$file" in *.h | *.cpp) ;; *) continue ;; esac
    stem=$(basename "${file%.*}")
    while IFS= read -r included; do
        case "$included" in
        */* | "$stem.h" | ui_*.h) ;;
        *) fail "$file includes \"$included\" without its folder" ;;
        esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) pointing up or without their folder"
    exit 1
fi
echo "every include points down"
