#!/usr/bin/env bash
# Installs what the browser build and its tests need: Debian's emscripten, the tools that make the
# bundle's assets, Chromium for the tests, and a deb-src entry so the third-party libraries can be
# built from Debian's own sources. Installs nothing when all are present.
set -euo pipefail

packages=(emscripten dpkg-dev tcl fonttools libfast-float-dev chromium python3)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

need_update=0
if ! grep -rqs '^Types: deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ]; then
    # The main archive's stanzas only: the security archive's sources are not mirrored everywhere.
    awk -v RS= -v ORS='\n\n' '!/security/' "$src" | sed 's/^Types: deb$/Types: deb-src/' |
      $sudo tee /etc/apt/sources.list.d/zembra-src.sources >/dev/null
  else
    sed -n '/security/!s/^deb /deb-src /p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/zembra-src.list >/dev/null
  fi
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  need_update=1
fi
if [ $need_update -eq 1 ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
