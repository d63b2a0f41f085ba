# Writes the build id: the game's version and a hash of everything that decides how a run plays
# (the game's and engine's sources, the assets). Runs at build time, so any change to them gives
# a new id; the header is rewritten only when the id changes.
# Inputs: ROOT (source dir), OUT (header), VERSION.
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/assets/*)
list(FILTER files EXCLUDE REGEX "^src/server/")
list(SORT files)
set(digests "")
foreach(f ${files})
  file(SHA256 ${ROOT}/${f} digest)
  string(APPEND digests "${f} ${digest}\n")
endforeach()
string(SHA256 all "${digests}")
string(SUBSTRING ${all} 0 12 short)
set(text "#pragma once\n// Generated: the build id that posted replays carry.\nnamespace config {\ninline constexpr const char* kBuild = \"${VERSION}+${short}\";\n}\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUT} "${text}")
endif()
