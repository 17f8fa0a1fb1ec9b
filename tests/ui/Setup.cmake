# SPDX-License-Identifier: GPL-3.0-or-later
# The configuration dialog, the first-run master-password dialog and their place in the
# program. Included from this directory's CMakeLists.txt.
bs_add_test(setup_tests
  ${CMAKE_CURRENT_LIST_DIR}/SetupTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SetupWiringTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/QtTestApp.cpp
  LIBS bs_ui bs_qttestsupport bs_testsupport)
target_compile_definitions(setup_tests PRIVATE
  BRACKENSHADE_RESOURCES="${PROJECT_SOURCE_DIR}/resources")
