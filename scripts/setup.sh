#!/usr/bin/env bash
# Installs every Debian package zembra needs to build, run and test.
# Installs nothing when all are present, so it is safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev libopenal-dev
  libfreetype-dev libfontconfig-dev librsvg2-dev libcairo2-dev libpng-dev
  libxml2-dev libicu-dev libsqlite3-dev libfast-float-dev
  libharfbuzz-dev
  libcpp-httplib-dev nlohmann-json3-dev libpqxx-dev libsodium-dev libcurl4-openssl-dev postgresql-15
  fonts-dejavu-core fonts-ipafont-gothic
  libgl1-mesa-dri libegl-mesa0 libegl1 libgles2 xvfb xauth xdg-utils
  desktop-file-utils appstream man-db lintian
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
