# The browser build's libraries: built from Debian's sources into one prefix by scripts/web.sh
# (ZEMBRA_WEB_PREFIX), OpenAL from emscripten itself. The desktop-only services (ICU, fontconfig,
# libepoxy, librsvg) have browser counterparts in the sources; their targets are empty here so
# the modules keep one link list for both builds.
set(ZEMBRA_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/prefix" CACHE PATH "Prefix of the web libraries")
set(ZEMBRA_TESTS OFF CACHE BOOL "" FORCE)
set(ZEMBRA_BENCH OFF CACHE BOOL "" FORCE)

function(zembra_web_library target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(lib ${L_LIBS})
    list(APPEND files ${ZEMBRA_WEB_PREFIX}/lib/lib${lib}.a)
  endforeach()
  set(includes)
  foreach(dir ${L_INCLUDES})
    list(APPEND includes ${ZEMBRA_WEB_PREFIX}/${dir})
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${files};${L_OPTIONS}"
    INTERFACE_INCLUDE_DIRECTORIES "${includes}")
endfunction()

zembra_web_library(ZLIB::ZLIB LIBS z INCLUDES include)
zembra_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES include)
zembra_web_library(LibXml2::LibXml2 LIBS xml2 INCLUDES include/libxml2)
zembra_web_library(Freetype::Freetype LIBS freetype z INCLUDES include/freetype2)
zembra_web_library(PkgConfig::HARFBUZZ LIBS harfbuzz freetype z INCLUDES include/harfbuzz)
zembra_web_library(PNG::PNG LIBS png16 z INCLUDES include)
# SDL's own headers before emscripten's old copies of them.
zembra_web_library(SDL2::SDL2 LIBS SDL2 INCLUDES include/SDL2 include)
zembra_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath
  INCLUDES include/bullet)
zembra_web_library(OpenAL::OpenAL OPTIONS -lopenal)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
foreach(empty CURL::libcurl Threads::Threads ICU::uc ICU::i18n Fontconfig::Fontconfig PkgConfig::EPOXY
              PkgConfig::RSVG)
  add_library(${empty} INTERFACE IMPORTED GLOBAL)
endforeach()
# Header-only libraries (GLM, fast_float) are copied into the prefix from Debian's packages.
include_directories(SYSTEM ${ZEMBRA_WEB_PREFIX}/include)
set(ZEMBRA_WEB_ASSETS "${CMAKE_BINARY_DIR}/web-assets" CACHE PATH "The assets as the browser bundle packs them")
# Link-time optimization over the game's own libraries: the engine's many small calls between its
# modules (objects, components, the GUI) inline across them, and a run frame takes about a
# seventh less (scripts/web-measure.sh). Wasm SIMD would take more off but would shut
# out the phones whose browsers lack it (Safari before 16.4).
add_compile_options(-flto)
add_link_options(-flto)
# This toolchain's coroutines are the experimental ones, which it warns about at every co_await.
add_compile_options(-Wno-deprecated-experimental-coroutine)
