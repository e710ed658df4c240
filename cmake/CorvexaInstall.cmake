# Installation into a prefix (GNU directories) and the Debian package.
#   cmake --install BUILD --prefix P      installs the program
#   (cd BUILD && cpack -G DEB)            builds corvexa_<version>_<arch>.deb
# The executables find the machine link and the shared data relative to themselves
# (CORVEXA_LINKDIR_FROM_BINDIR, CORVEXA_DATADIR_FROM_BINDIR), so any prefix works.

install(TARGETS corvexa-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS dravikon LIBRARY DESTINATION ${CORVEXA_INSTALL_LINKDIR} NAMELINK_SKIP)
# The shared data folder marks the layout as installed, even before any file of its own.
install(DIRECTORY DESTINATION ${CORVEXA_INSTALL_DATADIR})
# The shipped translations (the program carries them too; the installed copies are
# for translators and packagers).
install(FILES ${CMAKE_SOURCE_DIR}/data/lang/che2.txt ${CMAKE_SOURCE_DIR}/data/lang/eng.txt
              ${CMAKE_SOURCE_DIR}/data/lang/jan.txt
        DESTINATION ${CORVEXA_INSTALL_DATADIR}/lang)

# Files installed compressed, as manual pages and Debian's documentation are:
# corvexa_gzip(OUT_VAR SOURCE) compresses SOURCE into the build folder.
function(corvexa_gzip out_var source)
  get_filename_component(name ${source} NAME)
  set(out ${CMAKE_BINARY_DIR}/gz/${name}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gz
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${out}
    DEPENDS ${source}
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# The manual page of corvexa-cli, written from its own help texts.
set(CORVEXA_MANPAGE ${CMAKE_BINARY_DIR}/man/corvexa-cli.1)
add_custom_command(
  OUTPUT ${CORVEXA_MANPAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-manpage.sh $<TARGET_FILE:corvexa-cli> ${CORVEXA_MANPAGE} ${PROJECT_VERSION}
  DEPENDS corvexa-cli ${CMAKE_SOURCE_DIR}/scripts/make-manpage.sh
  COMMENT "Writing the corvexa-cli manual page"
  VERBATIM)
corvexa_gzip(CORVEXA_CLI_MAN_GZ ${CORVEXA_MANPAGE})
corvexa_gzip(CORVEXA_CHANGELOG_GZ ${CMAKE_SOURCE_DIR}/data/changelog)
set(CORVEXA_DOCS ${CORVEXA_CLI_MAN_GZ} ${CORVEXA_CHANGELOG_GZ})
install(FILES ${CORVEXA_CLI_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CORVEXA_CHANGELOG_GZ} ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(CORVEXA_BUILD_UI)
  install(TARGETS corvexa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  corvexa_gzip(CORVEXA_MAN_GZ ${CMAKE_SOURCE_DIR}/data/corvexa.1)
  list(APPEND CORVEXA_DOCS ${CORVEXA_MAN_GZ})
  install(FILES ${CORVEXA_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/data/corvexa.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/data/corvexa-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME corvexa.xml)
  install(FILES ${CMAKE_SOURCE_DIR}/data/org.corvexa.Corvexa.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_SOURCE_DIR}/data/corvexa.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  set(CORVEXA_ICON_SIZES 16 22 24 32 48 64 128 256)
  set(CORVEXA_ICON_PNGS)
  foreach(size IN LISTS CORVEXA_ICON_SIZES)
    list(APPEND CORVEXA_ICON_PNGS ${CMAKE_BINARY_DIR}/icons/${size}/corvexa.png)
  endforeach()
  add_custom_command(
    OUTPUT ${CORVEXA_ICON_PNGS}
    COMMAND corvexa_render_icon ${CMAKE_SOURCE_DIR}/data/corvexa.svg ${CMAKE_BINARY_DIR}/icons ${CORVEXA_ICON_SIZES}
    DEPENDS corvexa_render_icon ${CMAKE_SOURCE_DIR}/data/corvexa.svg
    COMMENT "Rendering the program's icon"
    VERBATIM)
  add_custom_target(corvexa_icons ALL DEPENDS ${CORVEXA_ICON_PNGS})
  foreach(size IN LISTS CORVEXA_ICON_SIZES)
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/corvexa.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

add_custom_target(corvexa_docs ALL DEPENDS ${CORVEXA_DOCS})

# The Debian package: runtime dependencies from the libraries the binaries link,
# plus what Qt loads at run time (the platform plug-ins, the SVG icon plug-in). Build
# it from a folder configured with -DCMAKE_INSTALL_PREFIX=/usr, so that the link's
# private folder is Debian's multiarch one.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvexa)
set(CPACK_PACKAGE_VENDOR "Corvexa")
set(CPACK_PACKAGE_CONTACT "Corvexa developers <developers@corvexa.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare and run jobs on laser engraving and cutting machines")
set(CPACK_PACKAGE_DESCRIPTION "Corvexa opens HPGL plot files, DXF and SVG drawings, pictures and DST or DSB
stitch files, sets engraving and cutting parameters per pen or per group, and
turns the drawing into a machine job for a GRBL controller or a job file.
corvexa-cli does the same work from the command line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://corvexa.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# Image formats beyond BMP and PNG come from Qt's plug-ins, loaded at run time.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, fonts-droid-fallback")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
