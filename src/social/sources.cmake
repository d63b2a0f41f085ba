# Achievements, the leaderboard and the state of the social service connection.
set(ZEMBRA_SOCIAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ConquistasManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlacaresManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SocialHelper.cpp
)
