# `cpack -G DEB` in the build folder makes vurl_<version>_<arch>.deb from whatever
# `cmake --install` puts down, installed under /usr; its dependencies are worked out from
# the binaries by dpkg-shlibdeps. scripts/package builds it from scratch, configured for /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vurl)
set(CPACK_PACKAGE_VENDOR "the Vurl developers")
set(CPACK_PACKAGE_CONTACT "${VURL_PACKAGER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chat with a persona that answers from a brain file")
# Lines under 80 columns, as Debian asks of a description; "." stands for a blank line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Vurl is a small chat program. You type a line and Vurl answers it from a"
  "brain: a plain-text script of stimulus and response rules that gives it a"
  "persona, its name and its way of talking."
  "."
  "It runs as a desktop window (X11 or Wayland), full screen in a terminal, or"
  "line by line in a pipe. Three sample brains come with it, one of them in"
  "French, and a brain can be opened from the file manager."
  "."
  "A brain can run shell commands from its answers: load only brains you trust.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Plugins Qt loads by name, which no binary links: the Wayland platform (without it a
# Wayland session gets XWayland) and the SVG icon engine (without it the SVG icons are blank).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libqt6svg6")
include(CPack)
