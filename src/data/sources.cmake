# The player record and the store profile; the game library and the tests include this list.
set(ZEMBRA_DATA_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GameInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerInfo.cpp
)
