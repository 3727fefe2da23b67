# What `cmake --install` puts in place, and the Debian package `cpack -G DEB` makes of it.
include(GNUInstallDirs)

# The release: its version is the project's (CMakeLists.txt), its date is here. Both feed
# --version, the manual pages, the package, its changelog and the software-centre listing.
set(VURN_RELEASE_DATE 2026-12-23)
set(VURN_APP_ID org.vurn.vurn)
set(VURN_HOMEPAGE https://vurn.org CACHE STRING "The project's home page, for the software-centre listing")
set(VURN_GALLERY_URL ${VURN_HOMEPAGE}/gallery CACHE STRING
  "Where docs/gallery is published, for the software-centre listing's screenshots")
# The Debian package's revision: 1.0.0-1 is the first package of 1.0.0.
set(VURN_PACKAGE_REVISION 1)
set(VURN_PACKAGE_VERSION ${PROJECT_VERSION}-${VURN_PACKAGE_REVISION})
set(CPACK_PACKAGE_CONTACT "Vurn maintainers <maintainers@vurn.invalid>"
  CACHE STRING "Maintainer named in the Debian package")

# Debian keeps games in /usr/games, on every user's PATH.
set(VURN_INSTALL_GAMESDIR games CACHE STRING "Where the programs go, under the prefix")
set(VURN_GAMES_PROGRAMS vurn-sim)
if(TARGET vurn)
  list(PREPEND VURN_GAMES_PROGRAMS vurn)
endif()
install(TARGETS ${VURN_GAMES_PROGRAMS} RUNTIME DESTINATION ${VURN_INSTALL_GAMESDIR})
# A stripped install (cpack's, or `cmake --install --strip`) also drops the compiler's
# notes, as Debian's own packages do: nothing runs them.
foreach(program ${VURN_GAMES_PROGRAMS})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VURN_INSTALL_GAMESDIR}/${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()

# Menu entry (with a second action that starts in Kid-Secure mode), named by the
# software-centre id, and a login session that is only the show, locked for a child.
install(FILES packaging/${VURN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# A display manager starts the session with its own PATH, which need not hold the games
# folder, so the session names the program by its full path, written at install time
# for the prefix it is installed to (straight into place: installs to other prefixes may
# run at the same time).
install(CODE "
  set(VURN_GAMES \"\${CMAKE_INSTALL_PREFIX}/${VURN_INSTALL_GAMESDIR}\")
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/xsessions/${VURN_APP_ID}.desktop\")
  message(STATUS \"Installing: \${entry}\")
  # 0644 whatever the checkout's umask gave the template (git archive gives 0664).
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/${VURN_APP_ID}-session.desktop.in\" \"\${entry}\"
    @ONLY NO_SOURCE_PERMISSIONS)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")")

# The software-centre listing (AppStream), under the same id as the menu entry.
configure_file(packaging/${VURN_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/packaging/${VURN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${VURN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon, made from one of the show's own pictures by tools/make-icons.sh.
foreach(size 48 128 256)
  install(FILES packaging/icons/vurn-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vurn.png)
endforeach()

# Manual pages, the changelogs: the version filled in, compressed as Debian keeps them.
execute_process(COMMAND env LC_ALL=C date -u -R -d "${VURN_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE VURN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set(VURN_GZIPPED)
function(vurn_gzip name source)  # vurn_gzip(NAME SOURCE): NAME.gz in the build's packaging/
  set(gz ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND gzip -9 -n -c ${source} > ${gz}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  set(VURN_GZIPPED ${VURN_GZIPPED} ${gz} PARENT_SCOPE)
endfunction()
foreach(page vurn vurn-sim)
  configure_file(packaging/${page}.6.in ${PROJECT_BINARY_DIR}/packaging/${page}.6 @ONLY)
  vurn_gzip(${page}.6 ${PROJECT_BINARY_DIR}/packaging/${page}.6)
endforeach()
configure_file(packaging/changelog.Debian.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
vurn_gzip(changelog.Debian ${PROJECT_BINARY_DIR}/packaging/changelog.Debian)
vurn_gzip(changelog ${PROJECT_SOURCE_DIR}/NEWS)
add_custom_target(vurn_compressed_docs ALL DEPENDS ${VURN_GZIPPED})
install(FILES ${PROJECT_BINARY_DIR}/packaging/vurn.6.gz ${PROJECT_BINARY_DIR}/packaging/vurn-sim.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The copyright file in Debian's machine-readable format: the project and the font.
configure_file(packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES
  README.md
  src/platform/model/FONT-LICENSE
  ${PROJECT_BINARY_DIR}/packaging/copyright
  ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vurn)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vurn)
set(CPACK_PACKAGE_VENDOR "Vurn")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen keyboard toy for small children")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Vurn lets a small child bang on a PC keyboard. After a title screen that
explains the keys it runs an endless show of 25 animated patterns: sweeps of
coloured lines, growing squares and rings, chains and rains of boxes, pixel
snow, bouncing crosses, drawn in emulated VGA modes, with PC-speaker beeps on
every key. Kid-Secure mode locks the show so that no key a child presses ends
it; a login session that runs only the locked show is included.")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VURN_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies come from the libraries the binaries link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
