# Ad pacing: interstitials loaded ahead, offered at most once per interval of game time.
set(ZEMBRA_ADS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnunciosHelper.cpp
)
