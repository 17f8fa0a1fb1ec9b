# SPDX-License-Identifier: GPL-3.0-or-later
# The help router, the Linux help backends and the help pages. Included from this directory's
# CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
bs_add_test(help_tests
  ${CMAKE_CURRENT_LIST_DIR}/HelpRouterTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HelpViewerTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/QtTestApp.cpp
  LIBS bs_desktop bs_qttestsupport Qt6::Widgets Qt6::Test)
target_compile_definitions(help_tests PRIVATE
  BRACKENSHADE_HELP_SOURCE="${PROJECT_SOURCE_DIR}/resources/help")
