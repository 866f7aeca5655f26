#!/usr/bin/env bash
# The install test of a Debian package of Sonavel (the path of the .deb as the
# argument): lintian finds no error, the metadata, desktop entries and manual
# pages validate, and the programs run from the unpacked package in a folder of
# their own, with neither the source tree nor the build on the path.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(readlink -f "$1")
# The version as project() sets it, read apart from the code that prints it.
version=$(sed -n 's/^project(sonavel VERSION \([0-9][0-9.]*\)$/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "test-package: no version in CMakeLists.txt" >&2; exit 1; }
source_tree=$PWD

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
passed=0 failed=0
pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }
# check NAME COMMAND...: passes when the command exits with 0.
check() {
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

echo "== lintian $(basename "$deb") =="
# Warnings are shown; errors fail.
if lintian --allow-root --fail-on error --tag-display-limit 0 "$deb"; then
  pass "lintian: no errors"
else
  fail "lintian: errors"
fi

dpkg-deb -x "$deb" "$root"
usr=$root/usr
cd "$root"
export PATH=$usr/bin:/usr/bin:/bin
demo=$usr/share/sonavel/demo.wav

echo "== the unpacked programs =="
for program in sonavel-cli sonavel-flyby; do
  out=$("$usr/bin/$program" --version)
  echo "$out"
  check "$program --version names version $version" \
    test "$(head -n 1 <<<"$out")" = "$program $version"
  check "$program --version names the license" grep -q '^License GPL-3.0-or-later: ' <<<"$out"
done

out=$(sonavel-cli info "$demo")
echo "$out"
check "info reads the demo's rate" grep -qx 'Sample rate: *22050' <<<"$out"
check "info reads the demo's length" grep -qx 'Frames in file: *176400' <<<"$out"

out=$(sonavel-cli measure "$demo")
echo "$out"
# The demo is a simulated pass at 150 km/h.
speed=$(sed -n 's|^.*/demo\.wav: \([0-9.]*\) km/h (.*$|\1|p' <<<"$out")
check "measure prints the demo's speed, 150 km/h" \
  awk -v s="$speed" 'BEGIN { exit !(s != "" && s > 149 && s < 151) }'

for program in "$usr"/bin/*; do
  check "$(basename "$program") finds every library" \
    sh -c "! ldd '$program' | grep -q 'not found'"
  check "$(basename "$program") holds no path of the source tree" \
    sh -c "! grep -qaF '$source_tree' '$program'"
  check "$(basename "$program") has a manual page" \
    test -f "$usr/share/man/man1/$(basename "$program").1.gz"
done

echo "== metadata =="
out=$(appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml 2>&1) || true
echo "$out"
if grep -q 'Validation was successful' <<<"$out" && ! grep -q '^[EW]:' <<<"$out"; then
  pass "appstreamcli: valid, no errors or warnings"
else
  fail "appstreamcli: errors or warnings"
fi
for entry in "$usr"/share/applications/*.desktop; do
  out=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$out" ] || echo "$out"
  check "desktop-file-validate $(basename "$entry"): nothing to say" test -z "$out"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  check "$(basename "$entry"): its icon $icon is there" \
    test -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg"
done
for page in "$usr"/share/man/man1/*.1.gz; do
  out=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || echo "$out"
  check "man --warnings $(basename "$page"): nothing to say" test -z "$out"
done

echo "== bash completion =="
completion=$usr/share/bash-completion/completions/sonavel-cli
mkdir -p recordings/folder
touch recordings/a.wav recordings/b.M4A recordings/notes.txt
# completions WORD...: what completing the last word offers, on one line.
completions() {
  bash -c 'source /usr/share/bash-completion/bash_completion; source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _sonavel_cli; printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' "$completion" "$@"
}
while IFS='|' read -r words expected; do
  read -ra line <<<"$words"
  [[ $words == *' ' ]] && line+=("")
  got=$(completions "${line[@]}")
  check "completion of '$words': $expected" test "$got" = "$expected"
done <<'EOF'
sonavel-cli me|measure 
sonavel-cli render --view |1d 2d 3d 
sonavel-cli measure --format |csv json text 
sonavel-cli speed --u|--upper 
sonavel-cli info recordings/|recordings/a.wav recordings/b.M4A recordings/folder 
sonavel-cli measure --plot recordings/|recordings/folder 
EOF

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
