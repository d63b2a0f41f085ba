# Configuration values of the build: outside account ids, package identity, web addresses.
# They are cache variables, so a build for another account or store sets them on the command line.
set(ZEMBRA_STORE "GOOGLE_PLAY" CACHE STRING "Store the build targets: GOOGLE_PLAY or AMAZON")
set_property(CACHE ZEMBRA_STORE PROPERTY STRINGS GOOGLE_PLAY AMAZON)
set(ZEMBRA_PACKAGE_ID "com.varuto.zembra" CACHE STRING "Application package identifier")
set(ZEMBRA_PUBLISHER "Varuto Games" CACHE STRING "Publisher name in the store")
set(ZEMBRA_WEBSITE "https://varuto.example/games" CACHE STRING "Maker's web site")
set(ZEMBRA_SOCIAL_HOST "twitter.com" CACHE STRING "Social network host of the share link")
set(ZEMBRA_STORE_WEB_HOST "play.google.com" CACHE STRING "Web host that opens market:// links")
set(ZEMBRA_AD_APP_ID "house-ads-app" CACHE STRING "Advertising application id")
set(ZEMBRA_AD_INTERSTITIAL_ID "house-ads-interstitial" CACHE STRING "Interstitial ad-unit id")
set(ZEMBRA_LEADERBOARD_BEST_DISTANCE "CgkI_best_distance" CACHE STRING "leaderboard_best_distance")
foreach(key brass_medal bronze_medal silver_medal gold_medal platinum_medal
            balancer balancer_pro balancer_master balancer_god)
  string(TOUPPER ${key} KEY)
  set(ZEMBRA_ACHIEVEMENT_${KEY} "CgkI_${key}" CACHE STRING "achievement_${key}")
endforeach()

# The assets install under DATADIR/zembra; the game looks for them beside its executable first,
# then in this folder (a packager may move them).
set(ZEMBRA_ASSETS_DIR "${CMAKE_INSTALL_FULL_DATADIR}/zembra" CACHE PATH
    "Where the game looks for its assets when they are not beside its executable")
file(RELATIVE_PATH ZEMBRA_ASSETS_BESIDE_EXECUTABLE ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/zembra)
# What an executable inside the build tree plays from: the assets as they install.
set(ZEMBRA_BUILD_ASSETS ${CMAKE_BINARY_DIR}/assets)
configure_file(${CMAKE_SOURCE_DIR}/cmake/config.h.in ${CMAKE_BINARY_DIR}/generated/zembra/config.h @ONLY)
set(ZEMBRA_MAINTAINER "Varuto Games <games@varuto.example>" CACHE STRING "Maintainer of the Debian package")
# The game's code and tests that read these values link this; the engine does not.
add_library(zembra_config INTERFACE)
target_include_directories(zembra_config INTERFACE ${CMAKE_BINARY_DIR}/generated)
# The build id posted with each run's replay; a leaderboard server refuses replays of other builds.
file(GLOB_RECURSE ZEMBRA_RULE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp
     ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/assets/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/zembra/build_id.h
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}
    -DOUT=${CMAKE_BINARY_DIR}/generated/zembra/build_id.h -DVERSION=${PROJECT_VERSION}
    -P ${CMAKE_SOURCE_DIR}/cmake/build_id.cmake
  DEPENDS ${ZEMBRA_RULE_FILES} ${CMAKE_SOURCE_DIR}/cmake/build_id.cmake
  COMMENT "Build id of the game's rules")
add_custom_target(zembra_build_id DEPENDS ${CMAKE_BINARY_DIR}/generated/zembra/build_id.h)
