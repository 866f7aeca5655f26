#!/usr/bin/env bash
# Installs the Debian packages that building and testing Sonavel need, when they
# are missing (with sudo when not run as root). Safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkgconf          # the build
  libgtest-dev libgmock-dev              # tests
  libbenchmark-dev                       # bench/
  clang libclang-rt-14-dev               # the fuzz target (libFuzzer)
  clang-format                           # the layout check of the test command
  locales                                # a German locale for the number-format tests
  qt6-base-dev qt6-qpa-plugins           # the window (widgets, printing, offscreen tests)
  qt6-translations-l10n                  # Qt's own dialogs in the German program
  libasound2-dev                         # playback
  libsndfile1-dev                        # the WAV reader tests' reference decoder
  libavformat-dev libavcodec-dev libavutil-dev  # every other recording (decode/)
  libswresample-dev                      # a stream whose rate changes part way (decode/)
  strace                                 # the decoder tests watch what a load opens
  ffmpeg                                 # the decoder tests make their files with it
  libfftw3-dev libeigen3-dev             # the automatic measurement (measure/)
  zlib1g-dev                             # PNG images of the command line
  libcli11-dev                           # options of the command-line programs
  fonts-liberation2                      # the window's font
  scdoc librsvg2-bin                     # manual pages and icons of the installed programs
  dpkg-dev file                          # the Debian package (cpack, dpkg-shlibdeps)
  lintian appstream desktop-file-utils man-db bash-completion  # the package's install test
)

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  as_root=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Labels must keep their "." under a locale whose decimal separator is ",".
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
