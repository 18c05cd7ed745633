#!/usr/bin/env bash
# HACKING.md stays true of the tree and one read: every path in backticks
# exists whole, every name in backticks is defined in the tree, and the file
# has at most 300 lines. Names with a placeholder ("<name>"), a wildcard or a
# blank (commands) are not checked.
#
# A path exists whole from the top, from src/ (as an include names it), or
# below a folder the same list item or its section's heading names before it
# (the rigs under "tests/support/"); a placeholder in that folder stands for
# any folder. A name is defined when the tree declares it: a class, struct,
# enum, namespace or alias; a function, variable or constant declared with
# its type (for "A::b", b defined in A's file or as A::b); a macro or logging
# category; a CMake function, option, variable, target, test, keyword,
# label, compile definition or test environment variable; an environment
# variable a script reads; or the whole text of a
# string literal (a file name or key the code writes). Qt's own names cannot
# be defined here: they must be used.
# Usage: check_hacking.sh <source folder>
set -euo pipefail
top=${1:?source folder}
hacking=$top/HACKING.md
cd "$top"
code=(src platform tests bench)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "HACKING.md: $*"
    failures=$((failures + 1))
}

lines=$(wc -l <"$hacking")
[ "$lines" -le 300 ] || fail "$lines lines, more than 300"

# Inline code spans outside indented and fenced blocks, one per line, each
# with the folders it may be below: "span<TAB>folder folder ...".
awk '
    function folders(text, out,    s, n, i, parts) {
        n = split(text, parts, "`")
        for (i = 2; i <= n; i += 2)
            if (parts[i] ~ /\/$/ && parts[i] !~ / /)
                out = out " " parts[i]
        return out
    }
    /^```/ { fenced = !fenced; next }
    fenced || /^    / { next }
    /^#/ { heading = folders($0, ""); item = ""; next }
    /^$/ || /^- / || /^[0-9]+\. / { item = "" }
    {
        n = split($0, parts, "`")
        for (i = 2; i <= n; i += 2) {
            print parts[i] "\t" heading item
            if (parts[i] ~ /\/$/ && parts[i] !~ / /)
                item = item " " parts[i]
        }
    }' "$hacking" | sort -u >"$work/spans"

: >"$work/paths"
: >"$work/names"
while IFS=$'\t' read -r span bases; do
    case $span in
    '' | *'<'* | *'*'* | *' '* | -* | *'...'* | .h | .cpp | .moc) continue ;;
    esac
    if [[ $span == */* || $span == .* || $span =~ \.(h|cpp|txt|sh|md|cmake|py|qrc|supp|conf|json|qml|html|js|css|xsl|xml)$ ]]; then
        printf '%s\t%s\n' "${span%/}" "$bases" >>"$work/paths"
        continue
    fi
    [[ $span =~ ^[[:alpha:]_][[:alnum:]_]*(::[[:alnum:]_]+)?(\(\))?$ ]] || continue
    echo "${span%()}" >>"$work/names"
done <"$work/spans"

while IFS=$'\t' read -r path bases; do
    found=
    for base in "" src/ $bases; do
        # A placeholder folder ("<name>/") stands for any one folder.
        pattern=$(printf '%s' "$base$path" | sed -E 's/<[^>]*>/*/g')
        for candidate in $pattern; do
            [ -e "$candidate" ] && found=1 && break
        done
        [ -n "$found" ] && break
    done
    [ -n "$found" ] || fail "no path $path"
done < <(sort -u "$work/paths")

# What the tree defines, one "name<TAB>file" a line.
sources=$(find "${code[@]}" -name '*.h' -o -name '*.cpp' -o -name '*.h.in')
{
    # Types.
    grep -oHE '(^|[^[:alnum:]_])(class|struct|enum|enum class|namespace|union|using)[[:space:]]+([A-Z_][A-Z0-9_]*[[:space:]]+)?[[:alnum:]_]+[[:space:]]*($|[{:=]|final)' \
        $sources | sed -E 's/[[:space:]]*([{:=]|final)?$//' | awk -F: '{ n = split($0, w, /[[:space:]]+/); print w[n] "\t" $1 }'
    # Functions, variables and constants declared with their type: a word,
    # "&", "*" or ">" before the name, and no statement keyword.
    grep -oHE '[[:alnum:]_&*>]+[[:space:]]+[*&]*([[:alnum:]_]+::)*~?[[:alnum:]_]+[[:space:]]*[(=;{[]' $sources |
        grep -vE ':(return|else|new|delete|throw|case|goto|co_return|co_yield|sizeof|emit)[[:space:]]' |
        sed -E 's/[[:space:]]*[(=;{[]$//' |
        awk '{ file = $0; sub(/:.*/, "", file); n = split($0, w, /[[:space:]]+/); name = w[n]; sub(/^[*&]+/, "", name)
               print name "\t" file; if (name ~ /::/) { sub(/.*::/, "", name); print name "\t" file } }'
    # Macros and logging categories.
    grep -oHE '#[[:space:]]*define[[:space:]]+[[:alnum:]_]+' $sources | awk -F: '{ n = split($2, w, /[[:space:]]+/); print w[n] "\t" $1 }'
    grep -oHE 'LOGGING_CATEGORY\([[:alnum:]_]+' $sources | sed -E 's/^([^:]*):.*\(/\1\t/' | awk -F'\t' '{ print $2 "\t" $1 }'
} >"$work/definitions"
{
    cmakes=$(find . -name CMakeLists.txt -o -name '*.cmake' | grep -v '^./build')
    # CMake functions, options, variables, targets and tests.
    grep -ohE '(function|macro|option|set|add_library|add_executable|add_custom_target|add_ballotix_test|add_ballotix_fuzzer)\([[:alnum:]_]+' \
        $cmakes | sed -E 's/.*\(//'
    grep -ohE 'add_test\(NAME [[:alnum:]_]+' $cmakes | sed -E 's/.* //'
    # Compile definitions and test environments ("NAME=...").
    grep -ohE '(^|[[:space:]";])[A-Z][A-Z0-9_]+=' $cmakes | sed -E 's/^[[:space:]";]//; s/=$//'
    grep -ohE 'add_ballotix_library\([[:alnum:]_]+' $cmakes | sed -E 's/.*\(/ballotix_/'
    # The keywords of cmake_parse_arguments, and labels.
    grep -ohE 'cmake_parse_arguments\([^)]*' $cmakes | grep -oE '"[^"]*"' | tr -d '"' | tr ';' '\n'
    grep -ohE 'LABELS[[:space:]]+"?[[:alnum:]_]+' $cmakes | sed -E 's/.*[[:space:]"]//'
    # Environment variables the scripts read, and the whole texts of string
    # literals.
    grep -rohE '\$\{[[:alnum:]_]+:?[-?=]' tools tests cmake --include='*.sh' --include='*.cmake' --include=CMakeLists.txt |
        sed -E 's/^\$\{//; s/:?[-?=]$//'
    grep -ohE '"[[:alnum:]_]+"' $sources | tr -d '"'
    cut -f1 "$work/definitions"
} | sort -u >"$work/defined"
grep -rhoIE '[[:alnum:]_]+' "${code[@]}" | sort -u >"$work/words"

while IFS= read -r name; do
    class=${name%%::*}
    member=${name#*::}
    if [[ $class =~ ^Q[A-Z] || $class =~ ^Q_ ]]; then
        grep -qxF "$class" "$work/words" || fail "no use of Qt's $class"
        continue
    fi
    grep -qxF "$class" "$work/defined" || {
        fail "no definition of $class"
        continue
    }
    [ "$member" != "$name" ] || continue
    # The member is defined in a file that defines the class, or as
    # class::member.
    classFiles=$(awk -F'\t' -v n="$class" '$1 == n { print $2 }' "$work/definitions" | sort -u)
    memberFiles=$(awk -F'\t' -v n="$member" '$1 == n { print $2 }' "$work/definitions" | sort -u)
    if [ -z "$(comm -12 <(echo "$classFiles") <(echo "$memberFiles") | grep .)" ] &&
        ! awk -F'\t' -v q="$name" '$1 == q { found = 1 } END { exit !found }' "$work/definitions"; then
        fail "no definition of $name"
    fi
done < <(sort -u "$work/names")

if [ "$failures" -gt 0 ]; then
    echo "$failures statement(s) of HACKING.md not true of the tree"
    exit 1
fi
echo "HACKING.md: $lines lines, every path and name defined"
