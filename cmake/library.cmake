# zembra_library(NAME FOLDER SOURCES ... [PUBLIC ...] [PRIVATE ...]): the folder src/FOLDER as one
# static library. Its headers are seen as "FOLDER/X.h" only by the library itself and by targets
# that link it: each library has an include root of its own holding just a link to its folder, so
# an include of a folder the library does not link fails to compile.
function(zembra_library name folder)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  add_library(${name} ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()
