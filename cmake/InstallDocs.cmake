# SPDX-License-Identifier: GPL-3.0-or-later
# What an installation adds to the programs' own install rules: the README with the pages it
# links to, and the AppStream metadata. The Debian package (debian/) adds its copyright file and
# changelog itself.
set(BS_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/brackenshade)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${BS_DOC_DIR})
# The pages the README links to, where its links lead: docs/ beside it, as in the checkout.
install(FILES ${PROJECT_SOURCE_DIR}/docs/format.md ${PROJECT_SOURCE_DIR}/docs/security.md
  ${PROJECT_SOURCE_DIR}/docs/performance.md ${PROJECT_SOURCE_DIR}/docs/development.md
  DESTINATION ${BS_DOC_DIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${BS_DOC_DIR}/docs)
if(BRACKENSHADE_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/io.github.brackenshade.Brackenshade.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
