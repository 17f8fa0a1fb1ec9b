# SPDX-License-Identifier: GPL-3.0-or-later
# What the Debian package adds to the programs' own install rules, and the package itself:
# "cpack -G DEB" in a build tree (scripts/package.sh makes a Release one) gives
# brackenshade_<version>-1_<arch>.deb.
set(BS_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/brackenshade)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/resources/debian/copyright
  DESTINATION ${BS_DOC_DIR})
# The pages the README links to, where its links lead: docs/ beside it, as in the checkout.
install(FILES ${PROJECT_SOURCE_DIR}/docs/format.md ${PROJECT_SOURCE_DIR}/docs/security.md
  ${PROJECT_SOURCE_DIR}/docs/performance.md ${PROJECT_SOURCE_DIR}/docs/development.md
  DESTINATION ${BS_DOC_DIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${BS_DOC_DIR}/docs)
if(BRACKENSHADE_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/io.github.brackenshade.Brackenshade.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Debian wants its changelog compressed, reproducibly.
set(BS_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${BS_CHANGELOG}
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh
    ${PROJECT_SOURCE_DIR}/resources/debian/changelog ${BS_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${BS_CHANGELOG})
install(FILES ${BS_CHANGELOG} DESTINATION ${BS_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brackenshade)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian requires a Maintainer with an address. The project has no mailbox yet: its developers'
# own identity, under the reserved .invalid domain, says so instead of pointing anywhere.
set(CPACK_PACKAGE_CONTACT "Brackenshade developers <dev@brackenshade.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "protect folders on your own disks with a password")
# The summary is the synopsis line; CPack indents these lines and dots the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Brackenshade encrypts protected folders: a name, a password and one or more
directories. One command enciphers every file of a folder into the folder's
definition files and only then overwrites and deletes the plain files; the
opposite command, after the password, writes every file back.

The desktop program lives in the notification area and can encrypt every
folder when the session ends; brackenshade-cli drives the same engine for
scripts.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# No Homepage field until the project has a web address.
if(BRACKENSHADE_WEBSITE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BRACKENSHADE_WEBSITE})
endif()
# Without bash-completion the installed completion is never loaded; without Qt's Wayland
# platform Qt runs a Wayland session through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
