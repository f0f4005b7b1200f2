# SPDX-License-Identifier: GPL-3.0-or-later
# Tests on a private X server: tests/with_xvfb.sh starts one on a display Xvfb picks
# itself, so that test runs side by side never share or fight over one.
# A package build runs only the tests that need no display: it turns these off.
option(TREMLET_DISPLAY_TESTS "Add the tests that need an X server (Xvfb)" ON)
if(TREMLET_DISPLAY_TESTS)
  find_program(XVFB Xvfb)
endif()
set(TREMLET_WITH_XVFB bash ${PROJECT_SOURCE_DIR}/tests/with_xvfb.sh)

# tremlet_add_xvfb_test(NAME <name> COMMAND <command...>): the command runs on a display
# of its own, with Qt on the X server. Nothing is added without Xvfb.
function(tremlet_add_xvfb_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "COMMAND")
  if(XVFB)
    add_test(NAME ${arg_NAME} COMMAND ${TREMLET_WITH_XVFB} env QT_QPA_PLATFORM=xcb ${arg_COMMAND})
  endif()
endfunction()
