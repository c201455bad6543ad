# The Debian package of the module and its two programs: `cpack -G DEB` in the build
# folder writes r08_<version>-1_amd64.deb, installing under /usr with the module in the
# multi-arch library folder (where r08-host looks for it, see apps/r08-host).
set(R08_PACKAGE_MAINTAINER "Equipe R08 <r08@example.com>" CACHE STRING
  "Maintainer field of the Debian package")

# What a Debian package carries beside the programs: the copyright and the changelog,
# compressed the way dpkg's tools expect (best compression, no time stamp).
set(_r08_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian)
execute_process(COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian
  OUTPUT_FILE ${_r08_changelog} COMMAND_ERROR_IS_FATAL ANY)
install(FILES packaging/copyright ${_r08_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The reference schema of the host's database, to create it on a plant's server.
install(FILES schema/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/r08/schema)
install(DIRECTORY schema/postgresql schema/sqlite DESTINATION ${CMAKE_INSTALL_DATADIR}/r08/schema)

# cpack packs what the build folder holds (scripts/build.sh builds it first) instead
# of building every test and benchmark again on its way.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME r08)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${R08_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chamber-mapping report of meat-packing plants (R08)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The module a plant's business application loads (libr08.so) to report, for one
production line and one slaughter date, what hangs in its cooling chambers:
every carcass half with its lot, destinations and anomalies, previewed,
printed or written to PDF, workbook or CSV. With the r08 command line, the
r08-host program and the reference schema of the host's database.")
# The package's own revision of the version: r08_<version>-<revision>_<arch>.deb.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them: Qt's
# platform plugins, Qt's own Portuguese texts and the report's font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation")
# The module sits where the dynamic linker looks: its cache is refreshed once the
# package is in.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
