# The layers, kept apart by the build: each library owns files of the tree (folders, or single
# files within them, the longest match winning), and a file may include only what its own
# target owns or what that target links to, directly or through what those link publicly.
# Anything else stops the build with the include and the layers it may use.
#
#   dice_race_layer(<name> OWNS <path prefix>... [USES <target>...])
#
# <name> is a target of this build or, for code built elsewhere (the page, the fuzzers), a name
# of its own; USES adds what such code is built against (targets, or other such names). The check itself is
# cmake/check_layers.cmake, run before any layer is compiled.

set_property(GLOBAL PROPERTY DICE_RACE_LAYERS "")

function(dice_race_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "OWNS;USES")
  if(NOT LAYER_OWNS)
    message(FATAL_ERROR "dice_race_layer(${name}) owns nothing")
  endif()
  set_property(GLOBAL APPEND PROPERTY DICE_RACE_LAYERS ${name})
  set_property(GLOBAL PROPERTY DICE_RACE_LAYER_OWNS_${name} ${LAYER_OWNS})
  set_property(GLOBAL PROPERTY DICE_RACE_LAYER_USES_${name} ${LAYER_USES})
endfunction()

# The layers `layer` may use: the targets it links (and those it USES), and what they in turn
# link publicly; a layer named in USES that is no target brings what it uses.
function(dice_race_layer_reach layer out)
  get_property(layers GLOBAL PROPERTY DICE_RACE_LAYERS)
  set(reach "")
  set(todo "")
  if(TARGET ${layer})
    get_target_property(todo ${layer} LINK_LIBRARIES)
    if(NOT todo)
      set(todo "")
    endif()
  endif()
  get_property(uses GLOBAL PROPERTY DICE_RACE_LAYER_USES_${layer})
  list(APPEND todo ${uses})
  while(todo)
    list(POP_FRONT todo next)
    if(next IN_LIST reach)
      continue()
    endif()
    if(TARGET ${next})
      get_target_property(more ${next} INTERFACE_LINK_LIBRARIES)
    elseif(next IN_LIST layers)
      get_property(more GLOBAL PROPERTY DICE_RACE_LAYER_USES_${next})
    else()
      continue()
    endif()
    list(APPEND reach ${next})
    if(more)
      list(APPEND todo ${more})
    endif()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# Writes the table the check reads and runs it ahead of every layer's compilation. Called once
# every target is known (deferred to the end of the top directory).
function(dice_race_check_layers)
  get_property(layers GLOBAL PROPERTY DICE_RACE_LAYERS)
  set(table "")
  set(watched "")
  foreach(layer ${layers})
    get_property(owns GLOBAL PROPERTY DICE_RACE_LAYER_OWNS_${layer})
    dice_race_layer_reach(${layer} reach)
    set(may_use "")
    foreach(used ${reach})
      if(used IN_LIST layers)
        list(APPEND may_use ${used})
      endif()
    endforeach()
    # A layer that is neither built here nor says what it uses (the tests in a build without
    # them) still owns its files, but is not checked.
    get_property(uses GLOBAL PROPERTY DICE_RACE_LAYER_USES_${layer})
    set(checked 0)
    if(TARGET ${layer} OR uses)
      set(checked 1)
    endif()
    list(JOIN owns "," owns_text)
    list(JOIN may_use "," may_use_text)
    string(APPEND table "${layer}|${owns_text}|${may_use_text}|${checked}\n")
    foreach(prefix ${owns})
      if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${prefix})
        file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${prefix}*.h
             ${CMAKE_SOURCE_DIR}/${prefix}*.cpp ${CMAKE_SOURCE_DIR}/${prefix}*.h.in)
      else()
        file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${prefix}*)
      endif()
      list(APPEND watched ${files})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES watched)
  set(table_file ${CMAKE_BINARY_DIR}/layers.txt)
  file(WRITE ${table_file} "${table}")
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DTABLE=${table_file} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${watched} ${table_file} ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the includes against the layers" VERBATIM)
  add_custom_target(dice_race_layers ALL DEPENDS ${stamp})
  foreach(layer ${layers})
    if(TARGET ${layer})
      add_dependencies(${layer} dice_race_layers)
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL dice_race_check_layers)
