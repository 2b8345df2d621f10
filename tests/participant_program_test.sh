#!/usr/bin/env bash
# Fails when the participant's program carries code of the researcher's
# report: no symbol of veltrano may name a class or namespace that report/
# declares (each in the header named after it). The report's own program must
# name some, or the check could not see them.
#   bash tests/participant_program_test.sh NM VELTRANO VELTRANO_REPORT
set -uo pipefail
nm=$1
program=$2
report_program=$3
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1

names=()
for header in "$root"/report/*.h; do
    stem=$(basename "$header" .h)
    while read -r name; do
        [ "${name,,}" = "$stem" ] && names+=("$name")
    done < <(sed -n 's/^\(class\|struct\|namespace\) \([A-Za-z_][A-Za-z0-9_]*\)\([^;]*\)$/\2/p' "$header")
done
if [ "${#names[@]}" -eq 0 ]; then
    echo "found no class or namespace in report/'s headers"
    exit 1
fi
pattern="\\b($(
    IFS='|'
    echo "${names[*]}"
))\\b"

symbols() {
    "$nm" -C "$1" 2>/dev/null | grep -E "$pattern"
}

controls=$(symbols "$report_program" | wc -l)
if [ "$controls" -eq 0 ]; then
    echo "$report_program has no symbol of the report's ${#names[@]} classes and namespaces," \
        "so this check cannot see them"
    exit 1
fi
found=$(symbols "$program")
if [ -n "$found" ]; then
    echo "$program carries the report's code:"
    echo "$found" | head -n 20
    exit 1
fi
echo "$program carries none of the report's ${#names[@]} classes and namespaces" \
    "($report_program: $controls symbols)"
