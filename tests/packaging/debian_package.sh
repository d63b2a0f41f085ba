#!/bin/sh
# Packs the build with cpack as a Debian package and checks what it holds and declares.
#   debian_package.sh BUILD_DIR WORK_DIR APP_ID BINDIR
set -u
build=$1
work=$2
id=$3
bindir=$4
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/zembra_*.deb) || exit 1
contents=$(dpkg-deb -c "$deb") || exit 1
for file in "./usr/$bindir/zembra" ./usr/share/zembra/gui/skin.txt ./usr/share/zembra/XML/conquistas.xml \
    ./usr/share/zembra/gui/logo.png ./usr/share/zembra/gui/logo@8x.png \
    "./usr/share/applications/$id.desktop" "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
    "./usr/share/icons/hicolor/48x48/apps/$id.png" "./usr/share/metainfo/$id.metainfo.xml" \
    ./usr/share/man/man6/zembra.6.gz ./usr/share/doc/zembra/copyright \
    ./usr/share/doc/zembra/changelog.gz; do
    echo "$contents" | grep -q " $file\$" || { echo "the package lacks $file"; echo "$contents"; exit 1; }
done
if echo "$contents" | grep -q '/usr/share/zembra/.*\.svg$'; then
    echo "the package holds the pictures' SVGs instead of only their PNGs"; exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libopenal1 libbullet libfreetype6 libxml2 libicu libsqlite3 libgl1 libcurl4; do
    echo "$depends" | grep -q "$library" || { echo "Depends lacks $library: $depends"; exit 1; }
done
# The pictures are rasterized when the game is built; the game does not draw SVG.
if echo "$depends" | grep -q librsvg; then
    echo "Depends names librsvg: $depends"; exit 1
fi
test "$(dpkg-deb -f "$deb" Section)" = games || { echo "not in the games section"; exit 1; }
# Debian's own checks; a game's binary belongs in /usr/games, which this build's install layout
# chooses (CMAKE_INSTALL_BINDIR=games), so that one is left to the layout.
suppress=package-section-games-but-contains-no-game
[ "$bindir" = games ] && suppress=none
if ! findings=$(lintian --fail-on error,warning --suppress-tags "$suppress" "$deb" 2>&1); then
    echo "lintian finds fault:"; echo "$findings"; exit 1
fi
rm -rf "$work"
