# What `cmake --install` puts in place, and the Debian package `cpack -G DEB` makes of it.
include(GNUInstallDirs)

if(TARGET vurn)
  install(TARGETS vurn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS vurn-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Menu entry (with a second action that starts in Kid-Secure mode) and a login session
# that is only the show, locked for a child.
install(FILES packaging/vurn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/vurn-session.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/xsessions RENAME vurn.desktop)

# The icon, made from one of the show's own pictures by tools/make-icons.sh.
foreach(size 48 128 256)
  install(FILES packaging/icons/vurn-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vurn.png)
endforeach()

# Manual pages: the version filled in, compressed as Debian keeps them.
set(VURN_MAN_PAGES)
foreach(page vurn vurn-sim)
  set(src ${CMAKE_BINARY_DIR}/packaging/${page}.6)
  configure_file(packaging/${page}.6.in ${src} @ONLY)
  add_custom_command(OUTPUT ${src}.gz
    COMMAND gzip -9 -n -k -f ${src}
    DEPENDS ${src}
    COMMENT "Compressing the manual page ${page}.6")
  list(APPEND VURN_MAN_PAGES ${src}.gz)
endforeach()
add_custom_target(vurn_man_pages ALL DEPENDS ${VURN_MAN_PAGES})
install(FILES ${VURN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES README.md src/platform/model/FONT-LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vurn)
set(CPACK_PACKAGE_VENDOR "Vurn")
set(CPACK_PACKAGE_CONTACT "Vurn maintainers <maintainers@vurn.invalid>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen keyboard toy for small children")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Vurn lets a small child bang on a PC keyboard. After a title screen that
explains the keys it runs an endless show of 25 animated patterns: sweeps of
coloured lines, growing squares and rings, chains and rains of boxes, pixel
snow, bouncing crosses, drawn in emulated VGA modes, with PC-speaker beeps on
every key. Kid-Secure mode locks the show so that no key a child presses ends
it; a login session that runs only the locked show is included.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies come from the libraries the binaries link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
