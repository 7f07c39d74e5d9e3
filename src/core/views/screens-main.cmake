# Main screens: sign-in and the day schedule with its two row kinds.
file(GLOB_RECURSE ORVANTA_MAIN_ROW_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/doctorssheduleview/*.cpp ${CMAKE_CURRENT_LIST_DIR}/doctorssheduleview/*.h)
add_library(orvanta_screens_main STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MainScreensRegistrar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loginView.cpp ${CMAKE_CURRENT_LIST_DIR}/loginView.h
  ${CMAKE_CURRENT_LIST_DIR}/doctorsSheduleView.cpp ${CMAKE_CURRENT_LIST_DIR}/doctorsSheduleView.h
  ${ORVANTA_MAIN_ROW_SOURCES})
target_link_libraries(orvanta_screens_main PUBLIC orvanta_views)
orvanta_target_defaults(orvanta_screens_main)
list(APPEND ORVANTA_SCREEN_LIBS orvanta_screens_main)
list(APPEND ORVANTA_SCREEN_REGISTRARS registerMainScreens)
