#!/usr/bin/env bash
# Takes screenshots of the main window in both interface styles under Xvfb:
# docs/screenshots/ribbon.png and docs/screenshots/skinned.png.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/default/Velmora}
out=docs/screenshots
mkdir -p "$out"
display=:${VELMORA_SCREENSHOT_DISPLAY:-121}
Xvfb "$display" -screen 0 1280x860x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1

shoot() { # style value of INTERFACESTYLE, file
  local home
  home=$(mktemp -d)
  mkdir -p "$home/config/Velmora"
  # The style, and a start without the album type chooser (a new album of the default type).
  printf '[DIVezarede]\nVelmoraRecord\\INTERFACESTYLE=%s\nVelmoraRecord\\STARTSELECTALBUM=0\n' "$1" \
    > "$home/config/Velmora/Velmora.ini"
  DISPLAY=$display XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home "$program" >/dev/null 2>&1 &
  local pid=$!
  sleep 4
  DISPLAY=$display import -window root -crop 1200x820+0+0 "$out/$2"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
}

shoot 11 ribbon.png   # 10 + style 1
shoot 10 skinned.png  # 10 + style 0
echo "wrote $out/ribbon.png and $out/skinned.png"
