# The Windows build (cross-built with cmake/toolchain-windows-x64.cmake; tools/windows.sh).
#
# The programs are linked statically, the C++ runtime, SDL2 and libpng included: each .exe
# runs on its own, wherever it is copied, with no DLL to go missing or to clash with another
# program's copy; two programs of about 2-4 MB cost less than the DLLs they would share.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
add_link_options(-static)
set(ZLIB_USE_STATIC_LIBS ON)
# SDL2's static library brings the system libraries it needs only through its --static flags.
set(PKG_CONFIG_ARGN --static)
set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_PREFIX_PATH}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

# The unit tests that drive the runner through a POSIX shell, pipes and signals (those that
# include POSIX headers or the runner tests' support for them) are left out. Under wine the
# runner is checked from outside instead: its outputs against the native runner's, CRLF and
# piped scripts, file names and replaced outputs (tools/windows-test.sh).
function(windows_unit_tests sources_var)
  set(kept)
  foreach(source ${${sources_var}})
    file(STRINGS ${source} posix REGEX
         "^#include [<\"](unistd\\.h|sys/[a-z]+\\.h|csignal|tests/runner_support\\.h)[>\"]")
    if(NOT posix)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

# Nothing built here runs during the build: the tests are listed when they run, under wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

set(WINDOWS_OUT ${CMAKE_BINARY_DIR}/windows)
file(MAKE_DIRECTORY ${WINDOWS_OUT})
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The title car as an icon (256 to 16 pixels), drawn by the build machine's icon_png.
function(windows_icon out)
  set(pngs)
  foreach(size 256 64 48 32 24 16)
    set(png ${WINDOWS_OUT}/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${DICE_RACE_TOOL_icon_png} ${png} ${size}
      DEPENDS ${DICE_RACE_TOOL_icon_png} VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/windows-ico.py ${out} ${pngs}
    DEPENDS ${pngs} ${CMAKE_SOURCE_DIR}/tools/windows-ico.py VERBATIM)
  add_custom_target(windows_icon DEPENDS ${out})
  if(DICE_RACE_HOST_TOOLS_TARGET)
    add_dependencies(windows_icon ${DICE_RACE_HOST_TOOLS_TARGET})
  endif()
endfunction()

# The icon, version and manifest of a program, as a resource linked into it.
function(windows_resources target description)
  set(PROGRAM ${target})
  set(DESCRIPTION ${description})
  set(ICON ${WINDOWS_OUT}/dice-race.ico)
  set(MANIFEST ${WINDOWS_OUT}/dice-race.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/program.rc.in ${WINDOWS_OUT}/${target}.rc
                 @ONLY)
  set_source_files_properties(${WINDOWS_OUT}/${target}.rc PROPERTIES
                              OBJECT_DEPENDS "${ICON};${MANIFEST}")
  target_sources(${target} PRIVATE ${WINDOWS_OUT}/${target}.rc)
  add_dependencies(${target} windows_icon)
endfunction()

# Called once the programs are defined: their resources, the zip and the installer.
function(windows_programs)
  set(DICE_RACE_VERSION4 ${PROJECT_VERSION}.0)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/dice-race.manifest
                 ${WINDOWS_OUT}/dice-race.manifest @ONLY)
  windows_icon(${WINDOWS_OUT}/dice-race.ico)
  set(DICE_RACE_TITLE ${DICE_RACE_TITLE})
  windows_resources(dice-race "${DICE_RACE_TITLE}: the dice race game")
  windows_resources(dice-race-replay "${DICE_RACE_TITLE}: the game played from a key script")
  # The game is a windowed program: no console opens beside it.
  target_link_options(dice-race PRIVATE -mwindows)

  # What the zip and the installer hold, laid out in one folder.
  set(name dice-race-${PROJECT_VERSION}-windows-x64)
  set(stage ${WINDOWS_OUT}/${name})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README-Windows.txt.in
                 ${WINDOWS_OUT}/README-Windows.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi.in
                 ${WINDOWS_OUT}/installer.nsi @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${WINDOWS_OUT}/LICENSE.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/NEWS.md ${WINDOWS_OUT}/NEWS.txt @ONLY NEWLINE_STYLE CRLF)
  find_program(MAKENSIS makensis)
  set(installer_command)
  if(MAKENSIS)
    set(installer_command COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8
                          -DSTAGE=${stage} -DOUT=${CMAKE_BINARY_DIR}/${name}-setup.exe
                          -DICON=${WINDOWS_OUT}/dice-race.ico ${WINDOWS_OUT}/installer.nsi)
  endif()
  add_custom_target(windows_packages
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:dice-race> $<TARGET_FILE:dice-race-replay>
            ${WINDOWS_OUT}/README-Windows.txt ${WINDOWS_OUT}/LICENSE.txt ${WINDOWS_OUT}/NEWS.txt
            ${stage}
    COMMAND ${CMAKE_STRIP} ${stage}/dice-race.exe ${stage}/dice-race-replay.exe
    COMMAND ${CMAKE_COMMAND} -E chdir ${WINDOWS_OUT}
            ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${name}.zip --format=zip ${name}
    ${installer_command}
    DEPENDS dice-race dice-race-replay ${WINDOWS_OUT}/dice-race.ico
    VERBATIM)
endfunction()
