# What the Debian package installs, and how CPack makes it (./package.sh runs it).
include(GNUInstallDirs)
set(PKG ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS roulix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PKG}/roulix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PKG}/com.roulix.roulix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PKG}/icons/roulix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PKG}/icons/roulix-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME roulix.png)
endforeach()

# The manual page and the changelog compressed as Debian wants them (no time stamp inside).
set(GZ ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${GZ}/roulix.1.gz ${GZ}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GZ}
  COMMAND sh -c "gzip -9n -c '${PKG}/roulix.1' > '${GZ}/roulix.1.gz' && gzip -9n -c '${PKG}/changelog' > '${GZ}/changelog.gz'"
  DEPENDS ${PKG}/roulix.1 ${PKG}/changelog VERBATIM)
# The guide's HTML pages, made from its Markdown by the project's own tool.
file(GLOB GUIDE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide/*.md ${PROJECT_SOURCE_DIR}/docs/guide/images/*.png)
add_custom_command(OUTPUT ${GZ}/guide/index.html
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:roulix_guide_html>
          ${PROJECT_SOURCE_DIR}/docs/guide ${GZ}/guide
  DEPENDS roulix_guide_html ${GUIDE_SOURCES} VERBATIM)
add_custom_target(package_files ALL DEPENDS ${GZ}/roulix.1.gz ${GZ}/changelog.gz ${GZ}/guide/index.html)
install(FILES ${GZ}/roulix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${GZ}/changelog.gz ${PKG}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${GZ}/guide DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME roulix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ROULIX)
set(CPACK_PACKAGE_CONTACT "ROULIX <contact@roulix.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.roulix.com)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gestion d'une agence de location de voitures")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ROULIX tient le travail de tous les jours d'une agence de location de
voitures : clients et conducteurs, parc automobile et ses alertes,
réservations sur un planning, contrats, factures et bons imprimés,
dépenses, factures pro forma et bilan d'activité. Une base Firebird par
exercice, sur un poste seul ou partagée entre plusieurs postes.")
# The libraries it links are found by dpkg-shlibdeps; what it loads or runs is named here: the
# embedded engine, gbak and Qt's French translations (the X11 platform plugin comes with Qt's own
# GUI library). The documents are laid out in Tahoma, which Debian ships in fonts-wine.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, firebird3.0-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-server, fonts-wine, fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
