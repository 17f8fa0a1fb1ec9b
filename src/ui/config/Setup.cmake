# SPDX-License-Identifier: GPL-3.0-or-later
# The configuration dialog, its directory tree and the first-run master-password dialog.
# Included from src/ui/CMakeLists.txt after bs_ui has been defined.
target_sources(bs_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DirectoryTree.cpp ${CMAKE_CURRENT_LIST_DIR}/DirectoryTree.h
  ${CMAKE_CURRENT_LIST_DIR}/FirstMasterPassword.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirstMasterPassword.h
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowHost.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWindowHost.h
  ${CMAKE_CURRENT_LIST_DIR}/Setupwin.cpp ${CMAKE_CURRENT_LIST_DIR}/Setupwin.h
  ${CMAKE_CURRENT_LIST_DIR}/SetupControls.h
  ${CMAKE_CURRENT_LIST_DIR}/SetupFolderList.cpp ${CMAKE_CURRENT_LIST_DIR}/SetupFolderEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetupSettingsPage.cpp ${CMAKE_CURRENT_LIST_DIR}/SetupTransaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteFailure.cpp ${CMAKE_CURRENT_LIST_DIR}/WriteFailure.h)
