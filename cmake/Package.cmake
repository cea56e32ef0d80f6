# The Debian package of the program (tools/make-package.sh): the Marovel
# executable alone, its libraries' packages read from the built binary by
# dpkg-shlibdeps, plus what it loads at run time that no linker sees.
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
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Business system of a sticker and label printing shop\nMarovel 貼紙標籤印刷廠業務系統: customers, quotations, work orders,\ndelivery notes, uniform invoices, stock, purchasing and billing, on an\nembedded SQLite file or a PostgreSQL server.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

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

include(CPack)
