# Install rules and the Debian package.
#
#   cmake --install build --prefix /usr/local     (DESTDIR is honoured)
#   cd build && cpack                              (build/zant_VERSION-1_ARCH.deb)
#
# Layout under the prefix: bin/zant, bin/zant-export, bin/zant-thumbnail,
# share/man/man1/*.1.gz,
# share/bash-completion/completions/{zant,zant-export,zant-thumbnail},
# share/applications/zant.desktop, share/icons/hicolor/scalable/apps/zant.svg,
# share/mime/packages/zant.xml, share/thumbnailers/zant.thumbnailer,
# share/doc/zant/{README.md,copyright,changelog.Debian.gz},
# share/lintian/overrides/zant. The viewer reads
# /etc/zant/zant.cfg whatever the prefix; no configuration file is installed.

include(GNUInstallDirs)

set(ZANT_COMPLETIONS_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
    CACHE STRING "Where the bash completion files are installed (relative to the prefix)")

if(ZANT_WINDOW)
  install(TARGETS zant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS zant-export zant-thumbnail RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, compressed as Debian installs them (gzip -n: the same
# bytes on every build).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(ZANT_MAN_PAGES zant-export zant-thumbnail)
if(ZANT_WINDOW)
  list(APPEND ZANT_MAN_PAGES zant)
endif()
set(ZANT_MAN_GZ)
foreach(page ${ZANT_MAN_PAGES})
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/${page}.1 > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1 VERBATIM)
  list(APPEND ZANT_MAN_GZ ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(zant_man_pages ALL DEPENDS ${ZANT_MAN_GZ})

# One completion file defines the three commands; bash-completion loads it by
# the command's name, so it is there under each.
if(ZANT_WINDOW)
  install(FILES ${PROJECT_SOURCE_DIR}/data/zant.bash-completion
          DESTINATION ${ZANT_COMPLETIONS_DIR} RENAME zant)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/zant.bash-completion
        DESTINATION ${ZANT_COMPLETIONS_DIR} RENAME zant-export)
install(FILES ${PROJECT_SOURCE_DIR}/data/zant.bash-completion
        DESTINATION ${ZANT_COMPLETIONS_DIR} RENAME zant-thumbnail)

# The desktop entry starts the window viewer; the MIME type is useful to
# both programs (file managers, zant-export on a desktop).
if(ZANT_WINDOW)
  install(FILES ${PROJECT_SOURCE_DIR}/data/zant.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/zant-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME zant.xml)
# The desktop entry's icon, drawn as SVG for every size.
install(FILES ${PROJECT_SOURCE_DIR}/data/zant.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# File managers run zant-thumbnail for the previews of CGM files.
install(FILES ${PROJECT_SOURCE_DIR}/data/zant.thumbnailer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/data/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What each release changed, in Debian's format, gzipped as Debian keeps it.
set(ZANT_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${ZANT_CHANGELOG_GZ}
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${ZANT_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog VERBATIM)
add_custom_target(zant_changelog ALL DEPENDS ${ZANT_CHANGELOG_GZ})
install(FILES ${ZANT_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is told to leave alone in the package, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/data/zant.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zant)

# --- Debian package (cpack) --------------------------------------------------

# The project's own address.
set(ZANT_PACKAGE_MAINTAINER "ZANT developers <zant@users.noreply.github.com>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZANT")
set(CPACK_PACKAGE_CONTACT "${ZANT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and converter for Computer Graphics Metafiles (CGM)")
set(CPACK_PACKAGE_DESCRIPTION
    "ZANT shows the pictures of Computer Graphics Metafiles (CGM, ISO 8632),
binary or clear text, in a window: on a 640 x 480 (or 640 x 350) 16-colour
screen, with zooming, panning, display settings and a listing of what a
file says about itself, or on a modern screen of any size in true colour
with smooth edges, drawn as the CGM standard and the WebCGM profile say.
.
zant-export converts whole batches of files to PNG pictures (one picture
to a file or to standard output, pictures picked by number, several files
at once, a manifest to check and resume large conversions);
zant-thumbnail gives file managers their previews of CGM files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_PACKAGE_NAME zant)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZANT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the executables link (libc, libstdc++,
# libpng, zlib, SDL2, cairo for the PDF and EPS outputs, and FreeType and
# fontconfig once text is drawn in outline fonts) and writes the Depends
# line from them; libtiff and libjpeg-turbo, opened when a tile needs them,
# are named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts that FONT LIST names are found in: the URW base 35 for the
# PostScript core fonts (the same widths) and DejaVu for the generic
# families; Liberation for Microsoft's names and WenQuanYi Zen Hei (or Noto
# CJK) for Chinese, Japanese and Korean where they are wanted.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35, fonts-dejavu-core")
foreach(package ${ZANT_TIFF_PACKAGE} ${ZANT_JPEG_PACKAGE})
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${package}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-wqy-zenhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
