#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Checks that what the Markdown files of the tree name is there: every
# script they name (support/NAME.sh, ./support/NAME.sh, or NAME.sh alone)
# exists, every option written after it is one that the script's --help
# lists (for support/'s entry points; for other scripts, one that the
# script's text names), every file or folder path of the tree in a code
# span, code block or link exists. Prints each one that is gone, with its
# file and line, and fails if there is one. run-linters.sh runs it.
#   check-docs.sh [FILE.md...]     (default: every Markdown file of the tree)
# Needs git and python3; installs nothing.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
no_options "$@"
cd "$top"
if [ $# -eq 0 ]; then
    # Tracked and new files alike, nothing that git ignores (build trees).
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.md' | sort -u)
else
    files=("$@")
fi
[ ${#files[@]} -gt 0 ] || fail "no Markdown file"

python3 - "${files[@]}" <<'PYTHON'
import os, re, subprocess, sys

files = sys.argv[1:]
tracked = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                         capture_output=True, text=True, check=True).stdout.split("\n")
tracked = [t for t in tracked if t and os.path.exists(t)]
by_name = {}
for t in tracked:
    by_name.setdefault(os.path.basename(t), []).append(t)

# The folders and files of the tree that a path in the docs starts with.
roots = {p.split("/")[0] for p in tracked}
script_re = re.compile(r"(?<![\w./-])((?:\.{1,2}/)?(?:[\w.-]+/)*[\w.-]+\.sh)(?![\w/-])")
option_re = re.compile(r"--[a-z0-9][a-z0-9-]*")
placeholder = re.compile(r"[<>*{}$…]|\.\.\.|(^|/)[A-Z][A-Z0-9_-]*(/|$|\.)")
help_cache = {}
problems = []

def help_of(script):
    """The options a script takes: its --help for support/'s entry points,
    else its own text."""
    if script not in help_cache:
        entry = script.startswith("support/") and script.count("/") == 1
        if entry:
            run = subprocess.run(["bash", script, "--help"], capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL, timeout=60)
            if run.returncode != 0:
                problems.append((script, 0, f"{script} --help ended with status {run.returncode}"))
            text = run.stdout
        else:
            with open(script, encoding="utf-8", errors="replace") as f:
                text = f.read()
        help_cache[script] = set(option_re.findall(text))
    return help_cache[script]

def resolve(path, md):
    stripped = path[2:] if path.startswith("./") else path
    for candidate in (stripped, os.path.normpath(os.path.join(os.path.dirname(md), path))):
        if os.path.exists(candidate):
            return candidate
    return None

def check_command(text, md, line):
    """Scripts named in TEXT (a code span, a code block's line or a prose
    line) and the options written after each, up to the command's end."""
    for m in script_re.finditer(text):
        name = m.group(1)
        if placeholder.search(name):
            continue
        if "/" in name:
            script = resolve(name, md)
            if script is None:
                problems.append((md, line, f"{name}: no such script"))
                continue
        else:
            found = by_name.get(name, [])
            if not found:
                problems.append((md, line, f"{name}: no such script in the tree"))
                continue
            if len(found) > 1:
                continue
            script = found[0]
        # A quoted argument is the script's to pass on (--repeat "...").
        rest = re.sub(r"\"[^\"]*\"|'[^']*'", " ", text[m.end():])
        rest = re.split(r"[|;)`]|&&|\s#", rest)[0]
        # The next script named starts its own command, and so does the
        # program that a wrapper runs (a word with a slash in it).
        words = []
        for word in rest.split():
            if not word.startswith("-") and ("/" in word or script_re.fullmatch(word)):
                break
            words.append(word)
        rest = " ".join(words)
        known = help_of(script)
        for option in option_re.findall(rest):
            if option not in known:
                problems.append((md, line, f"{name} {option}: the script does not take it"))

def check_path(token, md, line):
    token = token.strip(".,:;()[]\"'")
    token = re.sub(r":\d+$", "", token)
    if not token or placeholder.search(token) or "://" in token:
        return
    first = token[2:].split("/")[0] if token.startswith("./") else token.split("/")[0]
    if "/" not in token.rstrip("/") and token not in roots:
        return
    if first not in roots:
        return
    if resolve(token, md) is None:
        problems.append((md, line, f"{token}: no such file or folder"))

for md in files:
    fence = False
    with open(md, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, text in enumerate(lines, 1):
        if text.lstrip().startswith("```"):
            fence = not fence
            continue
        if fence or text.startswith("    ") or text.startswith("\t"):
            check_command(text, md, number)
            for token in text.split():
                check_path(token, md, number)
            continue
        check_command(re.sub(r"`[^`]*`", " ", text), md, number)
        for span in re.findall(r"`([^`]+)`", text):
            check_command(span, md, number)
            for token in span.split():
                check_path(token, md, number)
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if "://" in target or target.startswith("#") or target.startswith("mailto:"):
                continue
            target = target.split("#")[0]
            if target and resolve(target, md) is None:
                problems.append((md, number, f"{target}: the link leads nowhere"))

for md, line, what in problems:
    print(f"{md}:{line}: {what}")
sys.stdout.flush()
if problems:
    print(f"check-docs.sh: {len(problems)} name(s) in the docs that the tree does not have", file=sys.stderr)
    sys.exit(1)
print(f"check-docs.sh: {len(files)} Markdown files, every script, option and path they name is there")
PYTHON
