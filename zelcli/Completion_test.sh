#!/usr/bin/env bash
# Completes command lines of zel with the built bash completion the way bash calls it, holds the
# commands and options that zel's own help lists to what the completion offers, and parses the
# zsh and fish scripts (and completes with fish) where those shells are installed.
# Usage: Completion_test.sh ZEL COMPLETION_FOLDER
set -euo pipefail
export LC_ALL=C
zel=$(realpath "$1")
scripts=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Files to complete: a folder, a package, and a name that looks like an option.
mkdir "$work/Dir1"
touch "$work/Doc.zip" "$work/-odd.zip"
cd "$work"

# The words bash would hand the completion function, the last being the one under the cursor;
# prints what it offers, sorted, on one line.
offered() {
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _zel
    if ((${#COMPREPLY[@]})); then printf "%s\n" "${COMPREPLY[@]}" | sort; fi' \
    _ "$scripts/zel" "$zel" "$@" | paste -sd ' ' -
}

# expect "WORDS OFFERED" WORD...: the words after the program, as bash splits them.
expect() {
  local want=$1 got
  shift
  got=$(offered "$@")
  [[ $got == "$want" ]] || fail "zel $* |: offered \"$got\", expected \"$want\""
}

expect "check convert help models preview serve" ""
expect "convert" con
expect "--version" --ver
expect "--quiet" convert --qu
expect "--help --html" preview --h
# A value: folders for a folder, files for a file, nothing for a number, models from zel.
expect "Dir1" convert --output-dir D
expect "Dir1" convert -d D
expect "Dir1 Doc.zip" check D
expect "Dir1 Doc.zip" preview D
expect "" convert --jobs ""
expect "Heron_H350 Kestrel_K200" preview --model ""
expect "Kestrel_K200" models K
# "--option=VALUE" reaches the function split at "=".
expect "Heron_H350 Kestrel_K200" preview --model = ""
expect "Dir1" convert --output-dir = D
# An option's value is no argument, and a command takes only the arguments it has.
expect "--accept --help --jobs --json -h -j" check --json -
expect "Dir1 Doc.zip" convert --output-dir out D
expect "" preview Doc.zip ""
expect "-odd.zip Dir1 Doc.zip" check Doc.zip ""
expect "check convert help models preview serve" help ""
expect "" help convert ""
# After "--" every word is an argument.
expect "-odd.zip" convert -- -
expect "" models Heron_H350 ""

# Every command and option that zel's help lists is offered, and no other.
commands=$("$zel" --help | sed -n '/^Subcommands:/,$p' | awk '/^  [a-z]/ {print $1}' | sort | paste -sd ' ' -)
[[ -n $commands ]] || fail "zel --help lists no commands"
expect "$commands" ""
options_in_help() {
  "$@" --help | awk '/^  -/ {print $1}' | tr ',' '\n' | sort | paste -sd ' ' -
}
expect "$(options_in_help "$zel")" -
for command in $commands; do
  expect "$(options_in_help "$zel" "$command")" "$command" -
done

if command -v zsh >/dev/null; then
  zsh -n "$scripts/_zel" || fail "zsh cannot parse _zel"
  # compinit reads the "#compdef" line of each file in fpath.
  bound=$(zsh -fc 'fpath=("$1" $fpath); autoload -Uz compinit; compinit -u -D; print -r -- ${_comps[zel]}' \
            _ "$scripts")
  [[ $bound == _zel ]] || fail "zsh binds \"$bound\" to zel, not _zel"
else
  echo "zsh is not installed: its script is not checked"
fi

if command -v fish >/dev/null; then
  fish -n "$scripts/zel.fish" || fail "fish cannot parse zel.fish"
  fish_offered() {
    HOME=$work fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$scripts/zel.fish" "$1" |
      cut -f1 | sort | paste -sd ' ' -
  }
  [[ $(fish_offered "zel con") == convert ]] || fail "fish: zel con: $(fish_offered "zel con")"
  [[ $(fish_offered "zel convert --qu") == --quiet ]] ||
    fail "fish: zel convert --qu: $(fish_offered "zel convert --qu")"
  [[ $(fish_offered "$zel models ") == "Heron_H350 Kestrel_K200" ]] ||
    fail "fish: zel models: $(fish_offered "$zel models ")"
else
  echo "fish is not installed: its script is not checked"
fi

((failures == 0)) || exit 1
echo "the completion offers zel's commands, options and values"
