# SPDX-License-Identifier: GPL-3.0-or-later
# The help router and the help pages. Included from this directory's CMakeLists.txt after
# bs_desktop has been defined.
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets)

target_sources(bs_desktop PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HelpRouter.cpp ${CMAKE_CURRENT_LIST_DIR}/HelpRouter.h
  ${CMAKE_CURRENT_LIST_DIR}/HelpViewer.cpp ${CMAKE_CURRENT_LIST_DIR}/HelpViewer.h)
set_target_properties(bs_desktop PROPERTIES AUTOMOC ON)
# The help directory lies in the asset directory (platform layer).
target_link_libraries(bs_desktop PUBLIC bs_platform Qt6::Gui)

# The help pages go beside the program: bin/help in the build tree, share/brackenshade/help
# when installed (where the program looks for them).
set(BS_HELP_SOURCE_DIR ${PROJECT_SOURCE_DIR}/resources/help)
# English in the directory itself, the translations in de/, es/ and nl/.
file(GLOB_RECURSE BS_HELP_PAGES RELATIVE ${BS_HELP_SOURCE_DIR} CONFIGURE_DEPENDS
  ${BS_HELP_SOURCE_DIR}/*.html ${BS_HELP_SOURCE_DIR}/*.css)
set(BS_HELP_COPIES)
foreach(page ${BS_HELP_PAGES})
  get_filename_component(subdir ${page} DIRECTORY)
  set(copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help/${page})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help/${subdir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BS_HELP_SOURCE_DIR}/${page} ${copy}
    DEPENDS ${BS_HELP_SOURCE_DIR}/${page}
    COMMENT "Copying help page ${page}")
  list(APPEND BS_HELP_COPIES ${copy})
  install(FILES ${BS_HELP_SOURCE_DIR}/${page}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/brackenshade/help/${subdir})
endforeach()
add_custom_target(brackenshade_help ALL DEPENDS ${BS_HELP_COPIES})
add_dependencies(bs_desktop brackenshade_help)
