#!/usr/bin/env bash
# HACKING.md stays true of the tree and one read: every path in backticks
# exists, every type name in backticks is declared as a class, struct, enum,
# namespace or alias, every other name in backticks appears in the tree, and
# the file has at most 300 lines. Names with a placeholder ("<name>"), a
# wildcard or a blank (commands) are not checked.
# Usage: check_hacking.sh <source folder>
set -euo pipefail
top=${1:?source folder}
hacking=$top/HACKING.md
cd "$top"
dirs=(src platform tests bench cmake tools resources CMakeLists.txt README.md)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "HACKING.md: $*"
    failures=$((failures + 1))
}

lines=$(wc -l <"$hacking")
[ "$lines" -le 300 ] || fail "$lines lines, more than 300"

# Inline code spans, outside indented and fenced blocks.
awk '/^```/ { fenced = !fenced; next } fenced || /^    / { next } { print }' "$hacking" |
    grep -o '`[^`]*`' | tr -d '`' | sort -u >"$work/spans"

: >"$work/types"
: >"$work/names"
: >"$work/paths"
while IFS= read -r span; do
    case $span in
    '' | *'<'* | *'*'* | *' '* | -* | *'...'* | .h | .cpp) continue ;;
    esac
    if [[ $span == */* || $span =~ \.(h|cpp|txt|sh|md|cmake|py|qrc|supp|conf|json|qml|html|js|css|xsl|xml)$ ]]; then
        # Paths are from the top; a shorter one (an include path, a file
        # name in a list under its folder) is the end of a path in the tree.
        echo "${span%/}" >>"$work/paths"
        continue
    fi
    name=${span%%::*}
    name=${name%%(*}
    [[ $name =~ ^[[:alpha:]_][[:alnum:]_]*$ ]] || continue
    if [[ $name =~ ^[A-Z] && $name =~ [a-z] ]]; then
        echo "$name" >>"$work/types"
    else
        echo "$name" >>"$work/names"
    fi
    if [[ $span == *::* ]]; then
        member=${span#*::}
        echo "${member%%(*}" >>"$work/names"
    fi
done <"$work/spans"

# Every type the tree declares, and every word of its text files.
# A forward declaration declares nothing.
grep -rhoE --include='*.h' --include='*.cpp' \
    '(^|[^[:alnum:]_])(class|struct|enum|enum class|namespace|union|using)[[:space:]]+([A-Z_][A-Z0-9_]*[[:space:]]+)?[[:alnum:]_]+[[:space:]]*($|[{:=]|final)' \
    src platform tests bench | sed -E 's/[[:space:]]*([{:=]|final)?$//' | awk '{ print $NF }' | sort -u >"$work/declared"
grep -rhoIE '[[:alnum:]_]+' "${dirs[@]}" | sort -u >"$work/words"

find "${dirs[@]}" .ci .clang-format -not -path '*/.git/*' | sed 's|^\./||' >"$work/tree"
while IFS= read -r path; do
    [ -e "$path" ] || awk -v p="$path" '
        { n = length($0); m = length(p) }
        $0 == p || (n > m && substr($0, n - m) == "/" p) { found = 1; exit }
        END { exit !found }' "$work/tree" ||
        fail "no path $path"
done < <(sort -u "$work/paths")
# Qt's classes are not declared here: they must at least be used.
grep -E '^Q[A-Z]' "$work/types" >>"$work/names" || true
sed -i '/^Q[A-Z]/d' "$work/types"
while IFS= read -r name; do
    fail "no type $name"
done < <(sort -u "$work/types" | comm -23 - "$work/declared")
while IFS= read -r name; do
    fail "no name $name"
done < <(sort -u "$work/names" | comm -23 - "$work/words")

if [ "$failures" -gt 0 ]; then
    echo "$failures statement(s) of HACKING.md not true of the tree"
    exit 1
fi
echo "HACKING.md: $lines lines, every path and name found"
