# tessmar_add_man_page(TARGET PAGE)
# Compresses the manual page PAGE (built or configured, named NAME.SECTION)
# the way Debian wants it, gzip -9 without a time stamp so that builds stay
# identical, and installs it to share/man/manSECTION.
find_program(TESSMAR_GZIP gzip REQUIRED)
include(GNUInstallDirs)

function(tessmar_add_man_page target page)
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[1-9]$" section ${name})
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${TESSMAR_GZIP} -9nkf ${page}
    DEPENDS ${page}
    COMMENT "Compressing ${name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
