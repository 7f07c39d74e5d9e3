# Booking screens: the choice, the new patient's details, both booking forms and the result notice.
add_library(orvanta_screens_booking STATIC
  ${CMAKE_CURRENT_LIST_DIR}/addtask/BookingRegistrar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/addtask/BookingScreen.cpp ${CMAKE_CURRENT_LIST_DIR}/addtask/BookingScreen.h
  ${CMAKE_CURRENT_LIST_DIR}/addtask/BookingForm.cpp ${CMAKE_CURRENT_LIST_DIR}/addtask/BookingForm.h
  ${CMAKE_CURRENT_LIST_DIR}/addtask/addtaskView.cpp ${CMAKE_CURRENT_LIST_DIR}/addtask/addtaskView.h
  ${CMAKE_CURRENT_LIST_DIR}/addtask/primary/addPrimaryPatientView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/addtask/primary/addPrimaryPatientView.h
  ${CMAKE_CURRENT_LIST_DIR}/addtask/primary/createPrimaryTaskView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/addtask/primary/createPrimaryTaskView.h
  ${CMAKE_CURRENT_LIST_DIR}/addtask/regular/createRegularTaskView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/addtask/regular/createRegularTaskView.h
  ${CMAKE_CURRENT_LIST_DIR}/../components/net/ServerMessanger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../components/net/ServerMessanger.h)
target_link_libraries(orvanta_screens_booking PUBLIC orvanta_views)
orvanta_target_defaults(orvanta_screens_booking)
list(APPEND ORVANTA_SCREEN_LIBS orvanta_screens_booking)
list(APPEND ORVANTA_SCREEN_REGISTRARS registerBookingScreens)
