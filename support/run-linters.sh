#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs the linters of Qt and KDE projects' CI and fails on any finding, which
# it prints (CONTRIBUTING.md says which checks and where a finding is
# suppressed): clazy and clang-tidy through the compile_commands.json of a
# build of their own in build-lint/ (or $LINT_BUILD_DIR), without generated
# code; shellcheck -x on every shell script; reuse lint; check-docs.sh, the
# names in the Markdown files. Installs clazy, clang-tidy, shellcheck and
# reuse first where they are missing (install-deps.sh --lint).
#   run-linters.sh [--only clazy|clang-tidy|shellcheck|reuse|docs]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
build=${LINT_BUILD_DIR:-$top/build-lint}
only=""
while [ $# -gt 0 ]; do
    case $1 in
        --only) only=${2:-}; shift ;;
        --help | -h) script_help; exit 0 ;;
        *) usage_error "unknown option $1" ;;
    esac
    case $only in
        clazy | clang-tidy | shellcheck | reuse | docs) ;;
        *) usage_error "--only takes clazy, clang-tidy, shellcheck, reuse or docs" ;;
    esac
    shift
done
# wanted LINTER: whether LINTER runs; if so, its clock starts.
wanted() { { [ -z "$only" ] || [ "$only" = "$1" ]; } && start=$SECONDS; }

"$top/support/install-deps.sh" --lint

work=$(mktemp -d "${TMPDIR:-/tmp}/lint.XXXXXX")
remove_at_exit "$work"
failed=0 summary=()

# The folders that are ours, as a regular expression on absolute paths.
quoted_top=$(printf '%s' "$top" | sed 's/[][\.*^$+?(){}|]/\\&/g')
quoted_build=$(printf '%s' "$build" | sed 's/[][\.*^$+?(){}|]/\\&/g')
ours="^$quoted_top/(tool|common|pova|designer|examples)/"

# report NAME KINDS: prints a linter's findings once each (a header's come
# from every file that includes it) and counts those of the severities KINDS
# (clang's notes only explain the warning before them; shellcheck's are its
# info and style). A linter that could not run fails too: its log is printed.
report() {
    local name=$1 kinds=$2 count broken=0 status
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
    summary+=("$name: $count findings, $broken failed runs ($((SECONDS - start))s)")
    [ "$count" -eq 0 ] && [ "$broken" -eq 0 ] || failed=1
}

# run_each NAME COMMAND...: runs "COMMAND FILE" for each of our sources, one
# a processor, each into its own log and status file under $work/NAME, and
# reports their warnings and errors.
run_each() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    # shellcheck disable=SC2016 # expanded by the inner shell
    xargs -r -P "$(nproc)" -I{} sh -c '
        log="$1/$(printf "%s" "$2" | tr / _)"
        shift 2
        "$@" >"$log.log" 2>&1
        echo $? >"$log.status"
    ' run "$work/$name" {} "$@" {} <"$work/sources"
    report "$name" "warning|error"
}

if wanted clazy || wanted clang-tidy; then
    # Only the generated sources (moc's output, the Wayland protocol header)
    # and what they wait for are built; the linters parse the rest. Debug: the
    # build is only a means, and the linters then see the assertions too.
    cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DCMAKE_BUILD_TYPE=Debug -DZUNT_BUILD_DESIGNER_PLUGIN=ON -DZUNT_BUILD_EXAMPLES=ON >/dev/null
    mapfile -t generated < <(ninja -C "$build" -t targets all | sed -n 's/^\([^/:]*_autogen\): .*/\1/p')
    cmake --build "$build" --target "${generated[@]}" >/dev/null
    sed -n 's/^  "file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" \
        | grep -E "$ours" | sort -u >"$work/sources"
    [ -s "$work/sources" ] || fail "no source of ours in $build/compile_commands.json"
fi

if wanted clazy; then
    run_each clazy clazy-standalone -p "$build" --checks=level1 --ignore-dirs="^$quoted_build/" --header-filter="$ours"
fi
if wanted clang-tidy; then
    run_each clang-tidy clang-tidy -p "$build" --quiet --header-filter="$ours"
fi

if wanted shellcheck; then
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
    # From the checkout, so that the sourced files are found as the scripts'
    # directives name them.
    (cd "$top" && sed "s|^$quoted_top/||" "$work/scripts" | xargs -r shellcheck -x -f gcc \
        >"$work/shellcheck/all.log" 2>&1; echo $? >"$work/shellcheck/all.status") || true
    report shellcheck "warning|error|note"
fi

if wanted reuse; then
    verdict=compliant
    # Its findings are lines of its own; all that counts is its verdict.
    if ! (cd "$top" && reuse lint >"$work/reuse.log" 2>&1); then
        cat "$work/reuse.log"
        failed=1 verdict="not compliant"
    fi
    summary+=("reuse: $verdict ($((SECONDS - start))s)")
fi

if wanted docs; then
    verdict="every name found"
    if ! "$top/support/check-docs.sh" >"$work/docs.log" 2>&1; then
        cat "$work/docs.log"
        failed=1 verdict="names gone"
    fi
    summary+=("docs: $verdict ($((SECONDS - start))s)")
fi

printf '%s\n' "${summary[@]}"
exit "$failed"
