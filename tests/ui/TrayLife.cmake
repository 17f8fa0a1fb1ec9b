# The main window's life in the tray and the end of the desktop session, with the real program
# as a process for SIGTERM. Included from this directory's CMakeLists.txt.
bs_add_test(tray_tests
  ${CMAKE_CURRENT_LIST_DIR}/TrayLifeTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionEndTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/QtTestApp.cpp
  LIBS bs_ui bs_qttestsupport bs_testsupport)
set_target_properties(tray_tests PROPERTIES AUTOMOC ON)
target_compile_definitions(tray_tests PRIVATE
  BRACKENSHADE_RESOURCES="${PROJECT_SOURCE_DIR}/resources"
  BRACKENSHADE_PROGRAM="$<TARGET_FILE:brackenshade>")
add_dependencies(tray_tests brackenshade)
