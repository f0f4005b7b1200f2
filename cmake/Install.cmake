# SPDX-License-Identifier: GPL-3.0-or-later
# Installing so that it can be undone exactly, and all or nothing. tremlet_install() is
# install() that also notes the destination and what is installed; the first install rule
# checks that everything to install has been built (else nothing is put in place, and the
# message says what to build), then records which destination directories (and their
# parents below the prefix) do not exist yet, so that the uninstall target removes the
# files of install_manifest.txt and then exactly the directories the install made.

function(tremlet_install)
  set(take "")
  foreach(argument IN LISTS ARGN)
    if(argument MATCHES "^(DESTINATION|FILES|TARGETS|RUNTIME|RENAME|PERMISSIONS|COMPONENT)$")
      set(take "${argument}")
    elseif(take STREQUAL "DESTINATION")
      set_property(GLOBAL APPEND PROPERTY TREMLET_INSTALL_DESTINATIONS "${argument}")
      set(take "")
    elseif(take STREQUAL "FILES")
      get_filename_component(input "${argument}" ABSOLUTE)
      set_property(GLOBAL APPEND PROPERTY TREMLET_INSTALL_INPUTS "${input}")
    elseif(take STREQUAL "TARGETS")
      set_property(GLOBAL APPEND PROPERTY TREMLET_INSTALL_INPUTS "$<TARGET_FILE:${argument}>")
    endif()
  endforeach()
  install(${ARGN})
endfunction()

# Call before any install rule.
function(tremlet_install_record_created_directories)
  install(CODE "
    file(STRINGS \"${PROJECT_BINARY_DIR}/install_inputs.txt\" inputs)
    set(missing)
    foreach(input IN LISTS inputs)
      if(NOT EXISTS \"\${input}\")
        list(APPEND missing \"  \${input}\")
      endif()
    endforeach()
    if(missing)
      list(JOIN missing \"\n\" missing)
      message(FATAL_ERROR \"Nothing was installed: these are not built yet:\n\${missing}\n\"
                          \"Build everything first: cmake --build ${PROJECT_BINARY_DIR}\")
    endif()
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(STRINGS \"${PROJECT_BINARY_DIR}/install_destinations.txt\" destinations)
    set(created)
    foreach(destination IN LISTS destinations)
      set(directory \"\${prefix}/\${destination}\")
      while(NOT EXISTS \"\${directory}\" AND NOT directory STREQUAL prefix)
        list(APPEND created \"\${directory}\")
        get_filename_component(directory \"\${directory}\" DIRECTORY)
      endwhile()
    endforeach()
    list(REMOVE_DUPLICATES created)
    list(JOIN created \"\\n\" text)
    file(WRITE \"${PROJECT_BINARY_DIR}/install_created_directories.txt\" \"\${text}\\n\")
  ")
endfunction()

# Call after every install rule.
function(tremlet_install_add_uninstall_target)
  get_property(destinations GLOBAL PROPERTY TREMLET_INSTALL_DESTINATIONS)
  list(REMOVE_DUPLICATES destinations)
  list(JOIN destinations "\n" text)
  file(WRITE "${PROJECT_BINARY_DIR}/install_destinations.txt" "${text}\n")
  get_property(inputs GLOBAL PROPERTY TREMLET_INSTALL_INPUTS)
  list(JOIN inputs "\n" text)
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/install_inputs.txt" CONTENT "${text}\n")
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
    COMMENT "Removing what cmake --install put in place"
    VERBATIM)
endfunction()
