# vurl_install_desktop_entry(<template> <entry> <bindir> <applications>)
# Run by `cmake --install`: writes the menu entry with Exec and TryExec naming the binary
# where this install puts it. Only the install knows the prefix (`--prefix` may be given
# there), and the entry must name the final path, never the DESTDIR staging one, or GIO
# drops Vurl from the brain type's applications because the binary is not there.
# <entry> is the file written from <template> (in the build folder); <bindir> and
# <applications> are absolute or relative to CMAKE_INSTALL_PREFIX.

# The desktop entry format's quoting of one Exec argument, then its escaping of a string.
function(vurl_desktop_exec_argument path out)
  set(arg "${path}")
  if(arg MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    foreach(special "\\" "\"" "`" "$")
      string(REPLACE "${special}" "\\${special}" arg "${arg}")
    endforeach()
    set(arg "\"${arg}\"")
  endif()
  string(REPLACE "%" "%%" arg "${arg}")
  string(REPLACE "\\" "\\\\" arg "${arg}")
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

function(vurl_install_desktop_entry template entry bindir applications)
  foreach(folder bindir applications)
    if(NOT IS_ABSOLUTE "${${folder}}")
      set(${folder} "${CMAKE_INSTALL_PREFIX}/${${folder}}")
    endif()
  endforeach()
  set(binary "${bindir}/vurl")
  if(binary MATCHES "[\n\r]")
    message(FATAL_ERROR "A menu entry cannot name a binary whose path holds a line break: ${binary}")
  endif()
  vurl_desktop_exec_argument("${binary}" VURL_EXEC)
  # GLib (2.74) looks for the program before it reads "%%" back as "%", finds no such file
  # and drops the entry, so file managers on GIO would not offer Vurl. Through env the
  # program it looks for is env, and the path, escaped as the format asks, is env's argument.
  if(binary MATCHES "%")
    set(VURL_EXEC "env ${VURL_EXEC}")
  endif()
  string(REPLACE "\\" "\\\\" VURL_TRYEXEC "${binary}")

  configure_file("${template}" "${entry}" @ONLY)
  # file(INSTALL) adds DESTDIR and lists the file in the manifest (the list the install
  # script keeps, handed back up from this function), as install(FILES) does.
  file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${entry}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
