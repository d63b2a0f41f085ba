# The screens: layout, GUI and audio utilities, and one module per screen.
set(ZEMBRA_SCREENS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GUIRects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utilidades.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Splash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuPrincipal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuOpcoes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HUD.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TelaDePontos.cpp
)
