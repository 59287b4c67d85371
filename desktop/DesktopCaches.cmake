# vurl_refresh_desktop_caches(<datadir>)
# Rebuilds the MIME database and the .desktop MIME cache under <datadir>, so file managers
# and Qt see the brain type and the Vurl entry, and the hicolor icon cache where there is
# one (a stale cache hides icons that are not in it). A database or cache left with nothing to
# describe (no packages, no entries) is removed, so an uninstall leaves nothing behind.
function(vurl_refresh_desktop_caches datadir)
  find_program(UPDATE_MIME update-mime-database)
  find_program(UPDATE_DESKTOP update-desktop-database)

  file(GLOB packages "${datadir}/mime/packages/*.xml")
  if(packages AND UPDATE_MIME)
    execute_process(COMMAND ${UPDATE_MIME} "${datadir}/mime")
  elseif(NOT packages AND EXISTS "${datadir}/mime")
    # Only generated files are left: the database of no packages.
    file(GLOB leftovers "${datadir}/mime/packages/*")
    if(NOT leftovers)
      file(REMOVE_RECURSE "${datadir}/mime")
    endif()
  endif()

  file(GLOB entries "${datadir}/applications/*.desktop")
  if(entries AND UPDATE_DESKTOP)
    execute_process(COMMAND ${UPDATE_DESKTOP} "${datadir}/applications")
  elseif(NOT entries)
    file(REMOVE "${datadir}/applications/mimeinfo.cache")
  endif()

  find_program(UPDATE_ICONS gtk-update-icon-cache)
  if(UPDATE_ICONS AND EXISTS "${datadir}/icons/hicolor/icon-theme.cache")
    execute_process(COMMAND ${UPDATE_ICONS} --quiet "${datadir}/icons/hicolor")
  endif()
endfunction()
