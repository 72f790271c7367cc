#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs the linters that Qt and KDE projects run in CI and fails on any
# finding, printing each one:
#   clazy (its level 1 checks) and clang-tidy (the checks in .clang-tidy) on
#   tool/, common/, pova/, designer/ and examples/, through the
#   compile_commands.json of a build of their own in build-lint/ (or
#   $LINT_BUILD_DIR); generated code (moc, rcc, the Wayland protocol code)
#   is left out;
#   every shell script in support/, bench/, .ci/ and tests/ through
#   "shellcheck -x";
#   the copyright and licence of every file through "reuse lint" (an SPDX
#   header in the file, or .reuse/dep5 for the files that cannot carry one).
#
#   run-linters.sh [--only clazy|clang-tidy|shellcheck|reuse]
#
# Installs what is missing first (support/install-deps.sh --lint). A finding
# is fixed where it stands or suppressed at its line with the reason:
# "// clazy:exclude=check (why)", "// NOLINT(check): why",
# "# shellcheck disable=SCxxxx" above the line.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LINT_BUILD_DIR:-$top/build-lint}
only=""
while [ $# -gt 0 ]; do
    case $1 in
        --only)
            only=${2:-}
            case $only in
                clazy | clang-tidy | shellcheck | reuse) ;;
                *) echo "run-linters.sh: --only takes clazy, clang-tidy, shellcheck or reuse" >&2; exit 2 ;;
            esac
            shift
            ;;
        *) echo "run-linters.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }

"$top/support/install-deps.sh" --lint

jobs=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/lint.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
summary=()

# The folders that are ours, as a regular expression on absolute paths.
quoted_top=$(printf '%s' "$top" | sed 's/[][\.*^$+?(){}|]/\\&/g')
quoted_build=$(printf '%s' "$build" | sed 's/[][\.*^$+?(){}|]/\\&/g')
ours="^$quoted_top/(tool|common|pova|designer|examples)/"

# Prints the findings among a linter's logs once each (a header's finding
# comes from every file that includes it), paths relative to the checkout,
# and records how many there were. KINDS are the severities that count:
# clang's notes only explain the warning before them, shellcheck's are its
# info and style findings. Logs of runs that failed without a finding are
# printed whole: a linter that could not run fails too.
report() {
    local name=$1 kinds=$2 seconds=$3 count broken=0 status
    cat "$work/$name"/*.log 2>/dev/null \
        | grep -E "^[^ ].*:[0-9]+:[0-9]+: ($kinds): " \
        | sed "s|^$quoted_top/||" | sort -u >"$work/$name.findings" || true
    count=$(wc -l <"$work/$name.findings")
    cat "$work/$name.findings"
    for status in "$work/$name"/*.status; do
        if [ "$(cat "$status")" != 0 ] && [ "$count" -eq 0 ]; then
            echo "== $name failed:"
            cat "${status%.status}.log"
            broken=$((broken + 1))
        fi
    done
    summary+=("$name: $count findings, $broken failed runs (${seconds}s)")
    if [ "$count" -gt 0 ] || [ "$broken" -gt 0 ]; then
        failed=1
    fi
}

# Runs "$@ FILE" for every file on standard input, $jobs at a time, each
# into its own log and status file under $work/NAME.
run_each() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    # shellcheck disable=SC2016 # expanded by the inner shell
    xargs -r -P "$jobs" -I{} sh -c '
        log="$1/$(printf "%s" "$2" | tr / _)"
        shift 2
        "$@" >"$log.log" 2>&1
        echo $? >"$log.status"
    ' run "$work/$name" {} "$@" {}
}

if wanted clazy || wanted clang-tidy; then
    # Only the generated sources are built (moc's output, the Wayland
    # protocol header), and what they wait for; the linters parse the rest.
    # Unoptimised, as that build is only a means; the linters then see the
    # code with its assertions too.
    cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DCMAKE_BUILD_TYPE=Debug -DZUNT_BUILD_DESIGNER_PLUGIN=ON -DZUNT_BUILD_EXAMPLES=ON >/dev/null
    mapfile -t generated < <(ninja -C "$build" -t targets all | sed -n 's/^\([^/:]*_autogen\): .*/\1/p')
    cmake --build "$build" --target "${generated[@]}" >/dev/null
    sed -n 's/^  "file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" \
        | grep -E "$ours" | sort -u >"$work/sources"
    if [ ! -s "$work/sources" ]; then
        echo "run-linters.sh: no source of ours in $build/compile_commands.json" >&2
        exit 1
    fi
fi

if wanted clazy; then
    start=$SECONDS
    run_each clazy clazy-standalone -p "$build" --checks=level1 \
        --ignore-dirs="^$quoted_build/" --header-filter="$ours" <"$work/sources"
    report clazy "warning|error" $((SECONDS - start))
fi

if wanted clang-tidy; then
    start=$SECONDS
    run_each clang-tidy clang-tidy -p "$build" --quiet --header-filter="$ours" <"$work/sources"
    report clang-tidy "warning|error" $((SECONDS - start))
fi

if wanted shellcheck; then
    start=$SECONDS
    # Every shell script by its name or by its first line.
    find "$top/support" "$top/bench" "$top/.ci" "$top/tests" "$top/debian/tests" -type f \
        | while read -r file; do
            case $file in
                "$top"/tests/*) [[ $file == *.sh ]] && echo "$file" ;;
                *.sh) echo "$file" ;;
                *) head -n 1 "$file" | grep -qE '^#!.*[/ ](ba|da)?sh( |$)' && echo "$file" ;;
            esac
        done | sort >"$work/scripts" || true
    mkdir -p "$work/shellcheck"
    # From the checkout, so that the scripts' sourced files are found as
    # their own directives name them.
    (cd "$top" && sed "s|^$quoted_top/||" "$work/scripts" | xargs -r shellcheck -x -f gcc \
        >"$work/shellcheck/all.log" 2>&1; echo $? >"$work/shellcheck/all.status") || true
    report shellcheck "warning|error|note" $((SECONDS - start))
fi

if wanted reuse; then
    start=$SECONDS
    mkdir -p "$work/reuse"
    # Its findings are lines of its own; all that counts is its verdict.
    (cd "$top" && reuse lint >"$work/reuse/all.log" 2>&1; echo $? >"$work/reuse/all.status") || true
    if [ "$(cat "$work/reuse/all.status")" != 0 ]; then
        cat "$work/reuse/all.log"
        failed=1
        summary+=("reuse: not compliant ($((SECONDS - start))s)")
    else
        summary+=("reuse: compliant ($((SECONDS - start))s)")
    fi
fi

printf '%s\n' "${summary[@]}"
exit "$failed"
