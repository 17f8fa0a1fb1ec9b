# SPDX-License-Identifier: GPL-3.0-or-later
# The main window's life in the tray and the end of the desktop session, with the real program
# as a process for SIGTERM; a strong folder through the whole program. Included from this
# directory's CMakeLists.txt.
bs_add_test(tray_tests
  ${CMAKE_CURRENT_LIST_DIR}/TrayLifeTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionEndTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowOrderTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SideBySideTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StrongFolderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/QtTestApp.cpp
  LIBS bs_ui bs_qttestsupport bs_testsupport)
target_compile_definitions(tray_tests PRIVATE
  BRACKENSHADE_RESOURCES="${PROJECT_SOURCE_DIR}/resources"
  BRACKENSHADE_PROGRAM="$<TARGET_FILE:brackenshade>"
  BRACKENSHADE_CLI="$<TARGET_FILE:brackenshade-cli>")
add_dependencies(tray_tests brackenshade brackenshade-cli)

# The same on a real X server: Xvfb, with a small notification area that a test starts and
# kills. Needs xvfb-run and the XCB headers; without them the test is not built.
find_program(BS_XVFB_RUN xvfb-run)
find_path(BS_XCB_INCLUDE xcb/xcb.h)
find_library(BS_XCB_LIBRARY xcb)
if(BS_XVFB_RUN AND BS_XCB_INCLUDE AND BS_XCB_LIBRARY)
  add_executable(bs_tray_host ${CMAKE_CURRENT_LIST_DIR}/x11/TrayHost.cpp)
  target_include_directories(bs_tray_host PRIVATE ${BS_XCB_INCLUDE})
  target_link_libraries(bs_tray_host PRIVATE ${BS_XCB_LIBRARY})
  add_executable(x11_tests
    ${CMAKE_CURRENT_LIST_DIR}/x11/X11WindowOrderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/QtTestApp.cpp)
  target_include_directories(x11_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${BS_XCB_INCLUDE})
  target_link_libraries(x11_tests PRIVATE bs_ui bs_qttestsupport bs_testsupport
    ${BS_XCB_LIBRARY} GTest::gtest GTest::gtest_main)
  target_compile_definitions(x11_tests PRIVATE
    BRACKENSHADE_RESOURCES="${PROJECT_SOURCE_DIR}/resources"
    BRACKENSHADE_TRAY_HOST="$<TARGET_FILE:bs_tray_host>")
  add_dependencies(x11_tests bs_tray_host)
  add_test(NAME x11_window_order
    COMMAND ${BS_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:x11_tests>)
  # No session bus: the notification area is the X one the test controls.
  # Label "display": a display server of its own (left out of the package build's tests).
  set_tests_properties(x11_window_order PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;DBUS_SESSION_BUS_ADDRESS=disabled:" LABELS display)
else()
  message(STATUS "xvfb-run or the XCB headers not found: the X11 window-order test is not built")
endif()

# The tray on a status-notifier desktop, and the report of a session end that went wrong: a
# watcher and host and a notification service of the tests' own on a private session bus that
# the test program starts (it needs dbus-daemon and Qt's D-Bus module). On the offscreen
# platform (no X11, as on Wayland), and the same tests under Xvfb on X11.
find_program(BS_DBUS_DAEMON dbus-daemon)
if(TARGET Qt6::DBus AND BS_DBUS_DAEMON)
  add_executable(bs_sni_host ${PROJECT_SOURCE_DIR}/tests/desktop/SniHost.cpp)
  set_target_properties(bs_sni_host PROPERTIES AUTOMOC ON)
  target_link_libraries(bs_sni_host PRIVATE bs_desktop Qt6::DBus)
  add_executable(session_bus_tests
    ${CMAKE_CURRENT_LIST_DIR}/TrayLifeSniTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionEndReportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionBusMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/QtTestApp.cpp)
  target_include_directories(session_bus_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(session_bus_tests PRIVATE bs_ui bs_qttestsupport bs_testsupport
    Qt6::DBus GTest::gtest)
  target_compile_definitions(session_bus_tests PRIVATE
    BRACKENSHADE_RESOURCES="${PROJECT_SOURCE_DIR}/resources"
    BRACKENSHADE_SNI_HOST="$<TARGET_FILE:bs_sni_host>")
  add_dependencies(session_bus_tests bs_sni_host)
  gtest_discover_tests(session_bus_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(BS_XVFB_RUN)
    add_test(NAME session_bus_x11
      COMMAND ${BS_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:session_bus_tests>)
    set_tests_properties(session_bus_x11 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb"
      LABELS display)
  endif()
  # And on Wayland, under weston's headless backend, where Qt's Wayland platform is there. Not
  # in sanitizer builds: the compositor's client libraries are not built for them, and the
  # offscreen and X11 runs cover the program's own code there.
  find_program(BS_WESTON weston)
  if(BS_WESTON AND NOT BRACKENSHADE_SANITIZE AND
     EXISTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platforms/libqwayland-generic.so")
    add_test(NAME session_bus_wayland
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_on_weston.sh $<TARGET_FILE:session_bus_tests>)
    set_tests_properties(session_bus_wayland PROPERTIES LABELS display)
  else()
    message(STATUS "weston or Qt's Wayland platform not found: no Wayland run of the tray tests")
  endif()
else()
  message(STATUS "Qt6 D-Bus or dbus-daemon not found: the session-bus tests are not built")
endif()
