# Language selection and the text table; the game library and the tests include this list.
set(ZEMBRA_TEXT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/IdiomaHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Textos.cpp
)
