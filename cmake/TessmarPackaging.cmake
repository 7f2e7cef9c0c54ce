# The Debian package: `cmake --build BUILD --target package` writes
# tessmar_VERSION_ARCH.deb into BUILD. Build it from a Release build without
# sanitizers; the binaries are stripped into the package.
include(GNUInstallDirs)

set(TESSMAR_PACKAGE_MAINTAINER "Tessmar developers <maintainers@tessmar.org>"
  CACHE STRING "Maintainer field of the Debian package")
set(TESSMAR_HOMEPAGE "https://tessmar.org/" CACHE STRING "Homepage field of the Debian package")

# Debian's documentation files: the copyright and the changelog, compressed
# as policy asks (gzip -9 without a time stamp).
set(tessmar_changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${tessmar_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog
          ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  COMMAND ${TESSMAR_GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(tessmar_changelog ALL DEPENDS ${tessmar_changelog})
set(tessmar_docdir ${CMAKE_INSTALL_DATADIR}/doc/tessmar)
install(FILES packaging/debian/copyright ${tessmar_changelog} DESTINATION ${tessmar_docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessmar)
set(CPACK_PACKAGE_VENDOR "Tessmar developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TESSMAR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse, play and analyse telephone call-logger recordings")
# Lines of at most 80 characters, as Debian's description field wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tessmar is for the people who run telephone call loggers. It finds the"
  "loggers' recordings (Sun .au files, 8 kHz mu-law, with the logger's header"
  "and extended entries), lists and filters them, and plays them with a"
  "waveform and band-reject filters."
  ""
  "It decodes caller ID and DTMF digits from the audio and writes the findings"
  "back into the files, copies and joins recordings with spoken timestamps,"
  "edits headers, exports CSV and mails recordings."
  ""
  "The command-line tool tessmar-cli shares the same libraries for scripting"
  "and batch work and prints JSON Lines.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TESSMAR_HOMEPAGE})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries the programs link come from dpkg-shlibdeps; the toolkit's
# platform plug-ins are loaded at run time, so no link names them. The
# spoken timestamp clips are in the package: espeak-ng and sox are needed
# to build only. xdg-email hands messages to the mail program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# `--target package_source`: the source tree without git data and build folders.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/\\.cache/")
include(CPack)
