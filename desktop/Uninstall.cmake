# cmake -DMANIFEST=<install_manifest.txt> -DPREFIX_FILE=<install_prefix.txt> -DPREFIX=<prefix>
#       -DDATADIR=<datadir> -P Uninstall.cmake
# Removes every file the last install listed, then the folders that this left empty (up
# to, not including, the prefix), and refreshes the desktop caches without Vurl. The prefix
# is the one the install wrote down (`cmake --install --prefix` may have given another than
# the build's), else <prefix>; <datadir> is absolute or relative to it.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No ${MANIFEST}: nothing was installed from this build")
endif()
if(EXISTS "${PREFIX_FILE}")
  file(READ "${PREFIX_FILE}" PREFIX)
endif()
if(NOT IS_ABSOLUTE "${DATADIR}")
  set(DATADIR "${PREFIX}/${DATADIR}")
endif()
file(STRINGS "${MANIFEST}" files)
set(folders)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/DesktopCaches.cmake")
vurl_refresh_desktop_caches("${DATADIR}")

# Deepest first, so a parent is looked at after its children.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  # Only folders inside the prefix: nothing above it was the install's.
  string(FIND "${folder}" "${PREFIX}/" inside)
  while(IS_DIRECTORY "${folder}" AND inside EQUAL 0)
    file(GLOB left "${folder}/*")
    if(left)
      break()
    endif()
    file(REMOVE "${folder}")
    execute_process(COMMAND rmdir "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
    string(FIND "${folder}" "${PREFIX}/" inside)
  endwhile()
endforeach()
file(REMOVE "${MANIFEST}" "${PREFIX_FILE}")
