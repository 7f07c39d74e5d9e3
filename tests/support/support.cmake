# Shared test support; include() it from a test folder's CMakeLists.txt (safe to include twice):
#   include(${CMAKE_SOURCE_DIR}/tests/support/support.cmake)
# Targets:
#   orvanta_fixtures        Fixtures.h: the recorded AMF fixtures (header only)
#   orvanta_standin         StandInServer: the raw HTTP server every stand-in gateway is built on
#   orvanta_testsupport     DemoServerProcess, GatewayRelay, AppFixture, TestPki, ByteTap (core tests,
#                           no window); AwaitCall.h (header only) to wait for a proxy's answer
#   orvanta_qmltestsupport  QmlHarness: the real app window with the real stack (needs the app);
#                           ShownScreen.h (header only) for any test that holds the window itself
# ORVANTA_SCREENSHOT_DIR (compile definition) is <build>/screenshots.
# Tests that serve the demonstration address (GatewayRelay::listenAtDemoAddress) take its fixed
# port: give them  set_tests_properties(NAME PROPERTIES RESOURCE_LOCK orvanta_demo_port).
if(TARGET orvanta_testsupport)
  return()
endif()

set(ORVANTA_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(orvanta_fixtures INTERFACE)
target_include_directories(orvanta_fixtures INTERFACE ${ORVANTA_SUPPORT_DIR})
target_link_libraries(orvanta_fixtures INTERFACE Qt6::Core)
target_compile_definitions(orvanta_fixtures INTERFACE ORVANTA_AMF_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/amf")

add_library(orvanta_standin STATIC ${ORVANTA_SUPPORT_DIR}/StandInServer.cpp ${ORVANTA_SUPPORT_DIR}/StandInServer.h)
target_include_directories(orvanta_standin PUBLIC ${ORVANTA_SUPPORT_DIR})
target_link_libraries(orvanta_standin PUBLIC Qt6::Core Qt6::Network)
orvanta_target_defaults(orvanta_standin)

add_library(orvanta_testsupport STATIC
  ${ORVANTA_SUPPORT_DIR}/DemoServerProcess.cpp ${ORVANTA_SUPPORT_DIR}/DemoServerProcess.h
  ${ORVANTA_SUPPORT_DIR}/GatewayRelay.cpp ${ORVANTA_SUPPORT_DIR}/GatewayRelay.h
  ${ORVANTA_SUPPORT_DIR}/AppFixture.cpp ${ORVANTA_SUPPORT_DIR}/AppFixture.h
  ${ORVANTA_SUPPORT_DIR}/TestPki.cpp ${ORVANTA_SUPPORT_DIR}/TestPki.h
  ${ORVANTA_SUPPORT_DIR}/ByteTap.cpp ${ORVANTA_SUPPORT_DIR}/ByteTap.h ${ORVANTA_SUPPORT_DIR}/AwaitCall.h)
target_include_directories(orvanta_testsupport PUBLIC ${ORVANTA_SUPPORT_DIR})
target_link_libraries(orvanta_testsupport PUBLIC orvanta_standin orvanta_fixtures orvanta_core Qt6::Core Qt6::Network Qt6::Test)
if(TARGET orvanta_i18n)
  target_link_libraries(orvanta_testsupport PUBLIC orvanta_i18n)
endif()
target_compile_definitions(orvanta_testsupport PUBLIC
  ORVANTA_DEMO_SERVER_PATH="$<TARGET_FILE:orvanta-demo-server>"
  ORVANTA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
  ORVANTA_TEST_DEMO_LOGIN="${DEMO_LOGIN}" ORVANTA_TEST_DEMO_PASSWORD="${DEMO_PASSWORD}")
add_dependencies(orvanta_testsupport orvanta-demo-server)
orvanta_target_defaults(orvanta_testsupport)

if(TARGET orvanta_app)
  find_package(Qt6 6.4 REQUIRED COMPONENTS QuickTest)
  add_library(orvanta_qmltestsupport STATIC
    ${ORVANTA_SUPPORT_DIR}/QmlHarness.cpp ${ORVANTA_SUPPORT_DIR}/QmlHarness.h ${ORVANTA_SUPPORT_DIR}/ShownScreen.h)
  target_link_libraries(orvanta_qmltestsupport PUBLIC orvanta_testsupport orvanta_app orvanta_appplugin
                        Qt6::Quick Qt6::Test PRIVATE Qt6::QuickTest)
  orvanta_target_defaults(orvanta_qmltestsupport)
endif()
