# The build's own tools (the code page table, the glyphs, the icon, and dice-race-replay drawing
# the metainfo's screenshot) run on the build machine, so they are built for it. A native build
# builds them itself. A cross-build cannot run what its compiler makes: it takes them from a
# native build of this same source, either one given in DICE_RACE_HOST_TOOLS or one it
# configures of its own in host-tools/ (with the build machine's default compiler, or
# DICE_RACE_HOST_CXX).
#
# Afterwards DICE_RACE_TOOL_<name> is what a custom command names in COMMAND and DEPENDS: the
# target itself in a native build, the host program's path otherwise. Only programs are taken
# from the host; everything installed is still built by this build's own compiler.

set(DICE_RACE_HOST_TOOLS "" CACHE PATH
    "A native build of this source whose build-time tools this build runs (empty: its own)")
set(DICE_RACE_HOST_CXX "" CACHE FILEPATH
    "The build machine's C++ compiler for the tools of a cross-build (empty: its default)")
set(DICE_RACE_TOOL_NAMES cp775_table fontgen icon_png dice-race-replay)

# In a native build whose tools another build may take: the list of them, with their paths.
set(DICE_RACE_HOST_TOOLS_FILE dice-race-host-tools.cmake)

set(_host_dir "${DICE_RACE_HOST_TOOLS}")
if(NOT _host_dir AND CMAKE_CROSSCOMPILING)
  set(_host_dir ${CMAKE_BINARY_DIR}/host-tools)
  set(_host_args -DCMAKE_BUILD_TYPE=Release -DDICE_RACE_WINDOW=OFF -DDICE_RACE_TESTS=OFF
                 -DDICE_RACE_BENCH=OFF -DDICE_RACE_WEB=OFF -DDICE_RACE_FUZZ=OFF
                 -DDICE_RACE_SANITIZE=OFF -DCONSOLE_FONTS_DIR=${CONSOLE_FONTS_DIR}
                 -DCMAKE_VERBOSE_MAKEFILE=${CMAKE_VERBOSE_MAKEFILE})
  if(DICE_RACE_HOST_CXX)
    list(APPEND _host_args -DCMAKE_CXX_COMPILER=${DICE_RACE_HOST_CXX})
  endif()
  # The cross compiler and its flags are the target's: none of them reach the build machine's
  # compiler, whether given in the environment or by a toolchain file.
  message(STATUS "Configuring the build machine's tools in ${_host_dir}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CXX --unset=CC --unset=CFLAGS --unset=CXXFLAGS
            --unset=CPPFLAGS --unset=LDFLAGS
            ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${_host_dir} -G ${CMAKE_GENERATOR}
            ${_host_args}
    RESULT_VARIABLE _host_result OUTPUT_VARIABLE _host_output ERROR_VARIABLE _host_output)
  if(NOT _host_result EQUAL 0)
    message(FATAL_ERROR "configuring the build machine's tools in ${_host_dir} failed:\n"
                        "${_host_output}")
  endif()
endif()

if(NOT _host_dir)
  # A native build: its own tools, and their list for any cross-build that wants them.
  foreach(tool ${DICE_RACE_TOOL_NAMES})
    set(DICE_RACE_TOOL_${tool} ${tool})
  endforeach()
  set(DICE_RACE_HOST_TOOLS_TARGET "")
  return()
endif()

get_filename_component(_host_dir "${_host_dir}" ABSOLUTE BASE_DIR ${CMAKE_BINARY_DIR})
if(NOT EXISTS ${_host_dir}/${DICE_RACE_HOST_TOOLS_FILE})
  message(FATAL_ERROR "DICE_RACE_HOST_TOOLS: ${_host_dir} is no native build of dice-race "
                      "(it has no ${DICE_RACE_HOST_TOOLS_FILE})")
endif()
include(${_host_dir}/${DICE_RACE_HOST_TOOLS_FILE})
set(_host_programs)
foreach(tool ${DICE_RACE_TOOL_NAMES})
  if(NOT TARGET dice_race_host::${tool})
    message(FATAL_ERROR "DICE_RACE_HOST_TOOLS: ${_host_dir} does not build ${tool}")
  endif()
  get_target_property(DICE_RACE_TOOL_${tool} dice_race_host::${tool} LOCATION)
  list(APPEND _host_programs ${DICE_RACE_TOOL_${tool}})
endforeach()
# Brought up to date at every build, as the page's build is: the host build knows its own
# sources' changes, and has nothing to do when there are none.
# Under make, the host build's make is this one's child and shares its jobs; cmake --build would
# start a make of its own that runs one job at a time.
if(CMAKE_GENERATOR MATCHES "Unix Makefiles" AND EXISTS ${_host_dir}/Makefile)
  set(_host_build $(MAKE) -C ${_host_dir} ${DICE_RACE_TOOL_NAMES})
else()
  set(_host_build ${CMAKE_COMMAND} --build ${_host_dir} --target ${DICE_RACE_TOOL_NAMES})
endif()
add_custom_target(host_tools
  COMMAND ${_host_build}
  BYPRODUCTS ${_host_programs}
  COMMENT "Building the build machine's tools in ${_host_dir}"
  VERBATIM)
set(DICE_RACE_HOST_TOOLS_TARGET host_tools)
