# `cpack -G DEB` in the build folder makes two packages from what `cmake --install` puts
# down, installed under /usr, as Debian splits a program whose desktop display is optional:
#   vurl          (component core)     vurl, the terminal display and line mode, vurl-brain,
#                                      the manual pages, sample brains, editor files and
#                                      shell completions; no Qt, so a server takes it alone
#   vurl-desktop  (component desktop)  the desktop display module, the menu entry, icons,
#                                      AppStream metainfo and the brain MIME type
# Their dependencies are worked out from the binaries by dpkg-shlibdeps. scripts/package
# builds them from scratch, configured for /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vurl)
set(CPACK_PACKAGE_VENDOR "the Vurl developers")
set(CPACK_PACKAGE_CONTACT "${VURL_PACKAGER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL core desktop)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CORE_PACKAGE_NAME vurl)
# The first line is the package's summary (CPack adds no common one while
# CPACK_PACKAGE_DESCRIPTION_SUMMARY is left unset); lines under 80 columns, as Debian asks
# of a description; "." stands for a blank line.
string(JOIN "\n" CPACK_DEBIAN_CORE_DESCRIPTION
  "chat with a persona that answers from a brain file"
  "Vurl is a small chat program. You type a line and Vurl answers it from a"
  "brain: a plain-text script of stimulus and response rules that gives it a"
  "persona, its name and its way of talking."
  "."
  "This package runs Vurl full screen in a terminal (over SSH, say) and line by"
  "line in a pipe, with vurl-brain, which checks and tests brains. Three sample"
  "brains come with it, one of them in French. The desktop window is in"
  "vurl-desktop."
  "."
  "A brain can run shell commands from its answers: load only brains you trust.")
# A server wants the terminal alone; a desktop user installs vurl-desktop by name.
set(CPACK_DEBIAN_CORE_PACKAGE_SUGGESTS vurl-desktop)
# The line mode's prompt opens libedit by name when a terminal needs it (no binary links it,
# so dpkg-shlibdeps does not see it); without it the line mode reads lines without a prompt.
set(CPACK_DEBIAN_CORE_PACKAGE_RECOMMENDS libedit2)

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME vurl-desktop)
string(JOIN "\n" CPACK_DEBIAN_DESKTOP_DESCRIPTION
  "desktop window for the Vurl chat program"
  "Vurl is a small chat program. You type a line and Vurl answers it from a"
  "brain: a plain-text script of stimulus and response rules that gives it a"
  "persona, its name and its way of talking."
  "."
  "This package adds the desktop window (X11 or Wayland, on Qt), the menu entry,"
  "the icons and the brain file type, so a brain opens from the file manager.")
# Plugins Qt loads by name, which no binary links: the Wayland platform (without it a
# Wayland session gets XWayland) and the SVG icon engine (without it the SVG icons are blank).
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "qt6-wayland, libqt6svg6")
# The module runs inside vurl and uses its kit, so it needs that very version of vurl
# (from the component's DEPENDS below CPack writes "vurl (= <version>)").
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
include(CPack)
cpack_add_component(core DISPLAY_NAME "Vurl" REQUIRED)
cpack_add_component(desktop DISPLAY_NAME "Vurl on the desktop" DEPENDS core)
