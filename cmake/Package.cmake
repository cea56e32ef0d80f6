# The Debian package of the program (tools/make-package.sh): the Marovel
# executable with its manual page, menu entry, icon, copyright and
# changelog (package/), its libraries' packages read from the built binary
# by dpkg-shlibdeps, plus what it loads at run time that no linker sees.
include(GNUInstallDirs)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marovel)
set(CPACK_PACKAGE_VENDOR Marovel)
set(CPACK_PACKAGE_CONTACT "Marovel maintainers <maintainers@users.noreply.c-seed-c9e1b83f.example>")
# Every build's package its own version (PackageVersion.cmake), which the
# file's name carries: marovel_<version>_amd64.deb.
include(${CMAKE_CURRENT_LIST_DIR}/PackageVersion.cmake)
marovel_package_version(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}" "${PROJECT_SOURCE_DIR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Business system of a sticker and label printing shop\nMarovel 貼紙標籤印刷廠業務系統: customers, quotations, work orders,\ndelivery notes, uniform invoices, stock, purchasing and billing, on an\nembedded SQLite file or a PostgreSQL server.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The file's SQL driver is a Qt plugin, loaded by name (QSQLITE); a server
# is reached through libpq, which the binary links.
set(MAROVEL_SQL_DRIVER_PACKAGES libqt6sql6-sqlite)
# Libqt6gui6 holds the xcb platform plugin itself; the screens need the CJK
# fonts, and Qt's own dialogs their zh_TW translation (QLibraryInfo's path).
set(_depends ${MAROVEL_SQL_DRIVER_PACKAGES}
    fonts-wqy-microhei fonts-arphic-uming fonts-arphic-ukai qt6-translations-l10n)
list(JOIN _depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Only the conversion of an old Access file runs mdb-export.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS mdbtools)

# Stripped as dh_strip strips an executable: CMake's strip leaves the
# compiler's .comment and .note sections.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Marovel\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# The changelog's one entry is this build, dated by its commit (outside a
# checkout, by the time it was configured, or SOURCE_DATE_EPOCH's).
if(CPACK_PACKAGE_VERSION_TIME AND NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_PACKAGE_VERSION_TIME}")
  string(TIMESTAMP _changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  string(TIMESTAMP _changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
set(_built_from "")
if(CPACK_PACKAGE_VERSION MATCHES "\\+[0-9]+\\.g([0-9a-f]+)$")
  set(_built_from ", built from commit ${CMAKE_MATCH_1}")
endif()
set(_package_files ${PROJECT_BINARY_DIR}/package)
file(CONFIGURE OUTPUT ${_package_files}/changelog @ONLY CONTENT
"marovel (@CPACK_PACKAGE_VERSION@) unstable; urgency=medium

  * Marovel @PROJECT_VERSION@@_built_from@.

 -- @CPACK_PACKAGE_CONTACT@  @_changelog_date@
")
# Compressed as dh_compress does: the most, with no name or time inside.
set(_package_source ${PROJECT_SOURCE_DIR}/package)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_package_source}/Marovel.1)
foreach(_file ${_package_source}/Marovel.1 ${_package_files}/changelog)
  get_filename_component(_name ${_file} NAME)
  execute_process(COMMAND gzip -9n -c ${_file} OUTPUT_FILE ${_package_files}/${_name}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(FILES ${_package_files}/Marovel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_package_source}/marovel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_package_source}/marovel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_package_source}/copyright ${_package_files}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/marovel)

include(CPack)
