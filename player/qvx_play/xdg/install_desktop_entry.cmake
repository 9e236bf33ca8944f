# Run by cmake --install after the files are in place: writes the desktop
# entry for the launcher where this install put it (the prefix of the
# install, which --prefix sets, not that of the configure), then refreshes
# the caches the desktop reads under that prefix. A staged install
# (DESTDIR) leaves the caches to the package's own triggers.
foreach(dir LIBDIR DATADIR)
  if(IS_ABSOLUTE "${QVX_${dir}}")
    set(${dir} "${QVX_${dir}}")
  else()
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${QVX_${dir}}")
  endif()
endforeach()

set(QVX_DESKTOP_TRYEXEC "${LIBDIR}/qvxplayer/qvxplayer")
# Exec takes its arguments quoted where they hold a space or a reserved
# character; inside the quotes \, ", ` and $ take a backslash, and the
# entry's own string escaping doubles every backslash.
set(QVX_DESKTOP_EXEC "${QVX_DESKTOP_TRYEXEC}")
if(QVX_DESKTOP_EXEC MATCHES "[^A-Za-z0-9_./+-]")
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${QVX_DESKTOP_EXEC}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(QVX_DESKTOP_EXEC "\"${quoted}\"")
endif()
configure_file("${QVX_DESKTOP_TEMPLATE}" "${QVX_DESKTOP_MADE}" @ONLY)
file(INSTALL DESTINATION "${DATADIR}/applications" TYPE FILE FILES "${QVX_DESKTOP_MADE}")

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(update_mime update-mime-database)
  find_program(update_desktop update-desktop-database)
  find_program(update_icons gtk-update-icon-cache)
  if(update_mime)
    execute_process(COMMAND ${update_mime} "${DATADIR}/mime")
  endif()
  if(update_desktop)
    execute_process(COMMAND ${update_desktop} "${DATADIR}/applications")
  endif()
  if(update_icons)
    # The theme's index is the desktop's, not ours: the cache is made
    # without it.
    execute_process(COMMAND ${update_icons} --quiet --force --ignore-theme-index "${DATADIR}/icons/hicolor")
  endif()
endif()
