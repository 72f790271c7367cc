#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# What linking Qt costs a program before its main() runs: loading, binding
# and initialising the libraries, with nothing of Qt called. Builds a program
# whose main() only reports the time since its exec, linked against nothing,
# Qt Core, Qt Gui and Qt Widgets of each Qt installed (5 and, where there is
# one, 6), and prints the median and the least of N starts of each, with the
# number of objects the loader maps for it (ldd's lines).
#   bench/link-cost.sh [N]     (default 40)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/lib/common.sh
. "$(dirname "$0")/../support/lib/common.sh"

rounds=${1:-40}
work=$(mktemp -d "${TMPDIR:-/tmp}/ubex-link-cost.XXXXXX")
remove_at_exit "$work"

# The launcher stamps the clock and execs the program in the same process,
# so the figure is exec, loading and initialisation, and no fork.
cat >"$work/launch.cpp" <<'EOF'
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    setenv("UBEX_EXEC_NS", stamp, 1);
    execv(argv[1], argv + 1);
    return 127;
}
EOF
cat >"$work/empty.cpp" <<'EOF'
#include <cstdio>
#include <cstdlib>
#include <ctime>
int main()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    std::printf("%.3f\n", (ns - std::atoll(std::getenv("UBEX_EXEC_NS"))) / 1e6);
    return 0;
}
EOF
c++ -O2 "$work/launch.cpp" -o "$work/launch"

# --no-as-needed keeps the libraries that main() does not use.
programs=(none)
c++ -O2 "$work/empty.cpp" -o "$work/none"
for qt in 5 6; do
    pkg-config --exists "Qt${qt}Widgets" || continue
    for module in Core Gui Widgets; do
        name="Qt${qt}${module}"
        # shellcheck disable=SC2046 # pkg-config's words are the flags
        c++ -O2 "$work/empty.cpp" -o "$work/$name" -Wl,--no-as-needed $(pkg-config --libs "$name")
        programs+=("$name")
    done
done

printf '%-14s %9s %9s %8s\n' "linked" "median" "min" "objects"
for p in "${programs[@]}"; do
    for _ in $(seq "$rounds"); do
        "$work/launch" "$work/$p"
    done | sort -n | awk -v name="$p" -v objects="$(ldd "$work/$p" | wc -l)" \
        '{ v[NR] = $1 } END { printf "%-14s %6.2f ms %6.2f ms %8d\n", name, v[int((NR + 1) / 2)], v[1], objects }'
done
