# SPDX-License-Identifier: GPL-3.0-or-later
# The main window's life in the tray and the end of the desktop session. Included from
# src/ui/CMakeLists.txt after bs_ui has been defined.
target_sources(bs_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TrayLife.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionEnd.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionEnd.h
  ${CMAKE_CURRENT_LIST_DIR}/SessionReport.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionReport.h)

# logind's shutdown lock goes over D-Bus (Qt's D-Bus module comes with qt6-base-dev); without
# the module the program does without the lock.
find_package(Qt6 QUIET OPTIONAL_COMPONENTS DBus)
if(TARGET Qt6::DBus)
  target_sources(bs_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LogindInhibitor.cpp ${CMAKE_CURRENT_LIST_DIR}/LogindInhibitor.h)
  target_link_libraries(bs_ui PUBLIC Qt6::DBus)
  target_compile_definitions(bs_ui PUBLIC BRACKENSHADE_HAVE_DBUS=1)
else()
  message(STATUS "Qt6 D-Bus not found: the program runs without logind's shutdown lock")
endif()
