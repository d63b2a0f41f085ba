#!/usr/bin/env bash
# Builds the browser bundle into build-web/dist/ (index.html at its root), ready for any static
# web server. The third-party libraries are built once from Debian's source packages into
# build-web/prefix/ and kept there; delete that folder to build them anew.
#   bash scripts/web.sh            set up, build the libraries when missing, build the bundle
#   bash scripts/web.sh --env      print the environment lines the build uses (for a shell)
#   WEB_PROFILING=1 bash scripts/web.sh   the same, the wasm keeping its functions' names
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
prefix=$out/prefix
sources=$out/sources
jobs=${WEB_JOBS:-4}
started=$(date +%s)

# Emscripten with a configuration of our own: Debian's freezes its cache, and the build needs a
# writable one (copied from Debian's prebuilt one, so the system libraries need no rebuilding).
emscripten_env() {
  mkdir -p "$out"
  if [ ! -d "$out/em-cache" ]; then
    cp -a /usr/share/emscripten/cache "$out/em-cache.part"
    mv "$out/em-cache.part" "$out/em-cache"
  fi
  if [ ! -f "$out/emscripten.config" ]; then
    { grep -v '^FROZEN_CACHE' /usr/share/emscripten/.emscripten
      printf '\nFROZEN_CACHE = False\nCACHE = %s\n' "'$out/em-cache'"
    } >"$out/emscripten.config"
  fi
  export EM_CONFIG=$out/emscripten.config
  # emscripten's tools find their node modules here when the node on PATH is not Debian's.
  export NODE_PATH=/usr/share/nodejs
  export EMCC_CORES=$jobs
}

# Unpacks Debian's source package $1 under build-web/sources and prints its folder.
debian_source() {
  local pkg=$1
  mkdir -p "$sources/$pkg"
  if ! ls -d "$sources/$pkg"/*/ >/dev/null 2>&1; then
    (cd "$sources/$pkg" && apt-get source -qq "$pkg" >/dev/null 2>&1)
  fi
  ls -d "$sources/$pkg"/*/ | head -n1
}

stamp() { [ -f "$prefix/.built-$1" ]; }
mark() { touch "$prefix/.built-$1"; }

cmake_library() {
  local name=$1 dir=$2
  shift 2
  emcmake cmake -S "$dir" -B "$out/lib-build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= -Wno-dev "$@" >"$out/lib-build/$name.log" 2>&1
  cmake --build "$out/lib-build/$name" -j "$jobs" >>"$out/lib-build/$name.log" 2>&1
  cmake --install "$out/lib-build/$name" >>"$out/lib-build/$name.log" 2>&1
}

build_libraries() {
  mkdir -p "$prefix/include" "$prefix/lib" "$out/lib-build"
  if ! stamp zlib; then
    echo "web: zlib"
    local dir
    dir=$(debian_source zlib)
    # Debian's CMake route for zlib is broken under emscripten; its own configure works.
    (cd "$dir" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" &&
      emmake make install) >"$out/lib-build/zlib.log" 2>&1
    mark zlib
  fi
  if ! stamp libpng; then
    echo "web: libpng"
    cmake_library libpng "$(debian_source libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DM_LIBRARY=
    mark libpng
  fi
  if ! stamp freetype; then
    echo "web: freetype"
    cmake_library freetype "$(debian_source freetype)" -DFT_DISABLE_HARFBUZZ=ON \
      -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
     
    mark freetype
  fi
  if ! stamp harfbuzz; then
    echo "web: harfbuzz"
    cmake_library harfbuzz "$(debian_source harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF \
      -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
      -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
      -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
    mark harfbuzz
  fi
  if ! stamp bullet; then
    echo "web: bullet"
    cmake_library bullet "$(debian_source bullet)" -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
      -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF \
      -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF
    mark bullet
  fi
  if ! stamp libxml2; then
    echo "web: libxml2"
    cmake_library libxml2 "$(debian_source libxml2)" -DLIBXML2_WITH_THREADS=OFF \
      -DHAVE_PTHREAD_H=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_LZMA=OFF \
      -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_HTTP=OFF \
      -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF \
      -DLIBXML2_WITH_ZLIB=OFF
    mark libxml2
  fi
  if ! stamp sdl2; then
    echo "web: sdl2"
    cmake_library sdl2 "$(debian_source libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
      -DSDL_TEST=OFF -DSDL_THREADS=OFF
    mark sdl2
  fi
  if ! stamp sqlite; then
    echo "web: sqlite"
    local dir
    dir=$(debian_source sqlite3)
    # The amalgamation is generated on the host (it needs tcl), then compiled for the browser.
    mkdir -p "$out/lib-build/sqlite"
    (cd "$out/lib-build/sqlite" && "$dir/configure" --disable-tcl >/dev/null &&
      make -j "$jobs" sqlite3.c &&
      emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION &&
      emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o &&
      cp sqlite3.h sqlite3ext.h "$prefix/include/") >"$out/lib-build/sqlite.log" 2>&1
    mark sqlite
  fi
}

# Header-only libraries from Debian's packages, for the browser's include path.
copy_headers() {
  if ! stamp headers-2; then
    cp -r /usr/include/glm /usr/include/fast_float /usr/include/nlohmann "$prefix/include/"
    mark headers-2
  fi
}

# The native build makes what the browser cannot: the pictures as PNGs and the app's icons.
native_tools() {
  echo "web: native tools"
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build build -j "$jobs" --target zembra-pictures render_icon >/dev/null
}

# The assets as the bundle packs them: the pictures as PNGs, not SVGs, and the fonts subset to
# the characters of the game's texts in its seven languages.
stage_assets() {
  local assets=$out/game/web-assets
  rm -rf "$assets"
  mkdir -p "$assets/gui" "$assets/fonts"
  cp -r assets/XML assets/anim "$assets/"
  cp assets/gui/*.txt "$assets/gui/"
  build/src/app/zembra-pictures --max-scale 4 assets/gui "$assets/gui"
  local chars=$out/game/characters.txt
  # Every character of the texts' sources and data, the printable ASCII range and the spaces that
  # number formats group with.
  { cat src/text/*.cpp src/screens/*.cpp assets/XML/*.xml
    python3 -c 'print("".join(chr(c) for c in range(32, 127)) + "\u00a0\u202f\u2019\u2026")'
  } >"$chars"
  local fonts=(/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf)
  for font in "${fonts[@]}"; do
    pyftsubset "$font" --text-file="$chars" --layout-features='*' --no-hinting \
      --output-file="$assets/fonts/$(basename "$font")" 2>/dev/null
  done
}

build_game() {
  echo "web: game"
  emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZEMBRA_WEB_PREFIX="$prefix" -DZEMBRA_WEB_ASSETS="$out/game/web-assets" \
    -DZEMBRA_WEB_PROFILING="$([ "${WEB_PROFILING:-0}" = 1 ] && echo ON || echo OFF)" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR= -Wno-dev >"$out/game.log" 2>&1 ||
    { tail -30 "$out/game.log"; exit 1; }
  # The packed assets are an input the build cannot see: link again whenever they are staged.
  rm -f "$out/game/src/app/page.js"
  cmake --build "$out/game" -j "$jobs" >>"$out/game.log" 2>&1 || { grep -B2 -A12 'error' "$out/game.log" | head -60; exit 1; }
}

# The bundle: the page, the module, its packed assets, the manifest with its icons, and the
# service worker that keeps all of them for offline play (a new build gets a new cache).
lay_out_dist() {
  local dist=$out/dist
  rm -rf "$dist"
  mkdir -p "$dist/icons"
  cp "$out/game/src/app/page.js" "$out/game/src/app/page.wasm" "$out/game/src/app/page.data" "$dist/"
  cp web/index.html web/manifest.webmanifest "$dist/"
  for size in 192 512; do
    build/packaging/render_icon packaging/zembra.svg $size "$dist/icons/icon-$size.png"
  done
  local files version
  files=$(cd "$dist" && find . -type f ! -name sw.js | sed 's|^\./||' | sort)
  version=$(cd "$dist" && cat $files | sha256sum | cut -c1-16)
  python3 - "$dist" "$version" $files <<'PY'
import json, sys
dist, version, files = sys.argv[1], sys.argv[2], sys.argv[3:]
template = open("web/sw.js").read()
listed = json.dumps(["./"] + ["./" + f for f in files])
open(dist + "/sw.js", "w").write(template.replace("@VERSION@", version).replace("@FILES@", listed))
PY
}

emscripten_env
if [ "${1:-}" = "--env" ]; then
  echo "export EM_CONFIG=$EM_CONFIG NODE_PATH=$NODE_PATH"
  exit 0
fi
bash scripts/setup-web.sh
bash scripts/setup.sh
build_libraries
copy_headers
native_tools
stage_assets
build_game
lay_out_dist
size=$(du -sb "$out/dist" | cut -f1)
echo "web: bundle in $out/dist, $((size / 1024)) KiB ($(($(date +%s) - started)) s)"
