# Detail screens: the appointment detail, the patient card and the settings.
# QtGui only for QDesktopServices: the call button hands its "tel:" link to the platform's dialer.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui)
add_library(orvanta_screens_detail STATIC
  ${CMAKE_CURRENT_LIST_DIR}/detailedSheduleView.cpp ${CMAKE_CURRENT_LIST_DIR}/detailedSheduleView.h
  ${CMAKE_CURRENT_LIST_DIR}/settingsView.cpp ${CMAKE_CURRENT_LIST_DIR}/settingsView.h
  ${CMAKE_CURRENT_LIST_DIR}/createpatientcardview/createPatientCardView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/createpatientcardview/createPatientCardView.h
  ${CMAKE_CURRENT_LIST_DIR}/createpatientcardview/DetailRegistrar.cpp)
target_link_libraries(orvanta_screens_detail PUBLIC orvanta_views PRIVATE Qt6::Gui)
orvanta_target_defaults(orvanta_screens_detail)
list(APPEND ORVANTA_SCREEN_LIBS orvanta_screens_detail)
list(APPEND ORVANTA_SCREEN_REGISTRARS registerDetailScreens)
