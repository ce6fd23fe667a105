#!/usr/bin/env bash
# A change awaited as a statement of its own drops its outcome unread. ChangeOutcome is
# [[nodiscard]], but GCC 12 says nothing of a discarded co_await; clang does. Every source of
# the application with such a statement is read by clang-tidy, with the build's own flags,
# for that warning alone, made an error (the build's -Werror is lifted for clang's other
# warnings).
#
#   dropped_changes.sh <clang-tidy> <build dir> <app source dir> [file ...]
set -euo pipefail
tidy=$1 build=$2 app=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# -fcoroutines is GCC's own switch; clang has coroutines with C++20.
sed 's/ -fcoroutines / /g' "$build/compile_commands.json" > "$work/compile_commands.json"
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(grep -rlE '(^|[;{}])[[:space:]]*co_await[[:space:]]' "$app" --include='*.cpp' | sort)
fi
echo "${#files[@]} sources read"
printf '%s\n' "${files[@]}" |
  xargs -P 3 -n 4 "$tidy" -p "$work" --quiet --extra-arg=-Wno-error \
    --checks='-*,clang-diagnostic-unused-result,misc-unused-alias-decls' \
    --warnings-as-errors='clang-diagnostic-unused-result'
