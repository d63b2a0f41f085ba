# Developer aids: the screenshot key and an object kept across scene loads.
set(ZEMBRA_DEV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DevHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenshotHelper.cpp
)
