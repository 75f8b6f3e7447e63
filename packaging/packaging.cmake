# Everything an installation holds beside the two programs (man pages, desktop entry, icons,
# AppStream metainfo, copyright and changelog), and the Debian package made of it:
# tools/package.sh builds one with Debian's hardening flags and checks it.

# The programs go where a system keeps its games (/usr/games), as the package's section says.
set(CMAKE_INSTALL_BINDIR games CACHE PATH "Where the programs go (games)")
include(GNUInstallDirs)
# Folders an install makes are 0755 whatever the umask of whoever installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The day this version was released: the metainfo's release, the Debian changelog's entry and
# the man pages' date. It changes with the version in project().
set(DICE_RACE_RELEASE_DATE 2026-12-24)
# Whoever builds a package to hand out names themselves here.
set(DICE_RACE_MAINTAINER "dice-race authors <authors@dice-race.invalid>"
    CACHE STRING "The Debian package's maintainer and changelog signature: Name <address>")
set(DICE_RACE_APP_ID io.github.dice_race.dice_race)
# Where the game's page and its screenshot are published, if anywhere: the metainfo names
# them only when this is given, since an address that does not exist is worse than none.
set(DICE_RACE_HOMEPAGE "" CACHE STRING
    "The game's home page, with the screenshot at screenshots/board.png (empty: none)")

# The release day as a Debian changelog writes it (Thu, 24 Dec 2026 12:00:00 +0000).
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _date_ok
       "${DICE_RACE_RELEASE_DATE}")
if(NOT _date_ok)
  message(FATAL_ERROR "DICE_RACE_RELEASE_DATE is not YYYY-MM-DD: ${DICE_RACE_RELEASE_DATE}")
endif()
math(EXPR _year "${CMAKE_MATCH_1}")
math(EXPR _month "${CMAKE_MATCH_2}")
math(EXPR _day "${CMAKE_MATCH_3}")
set(_month_starts 0 3 2 5 0 3 5 1 4 6 2 4) # the weekday's offset of each month (Sakamoto)
math(EXPR _i "${_month} - 1")
list(GET _month_starts ${_i} _offset)
set(_y ${_year})
if(_month LESS 3)
  math(EXPR _y "${_y} - 1")
endif()
math(EXPR _weekday "(${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + ${_offset} + ${_day}) % 7")
set(_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _weekdays ${_weekday} _weekday_name)
list(GET _months ${_i} _month_name)
set(DICE_RACE_RELEASE_DATE_RFC
    "${_weekday_name}, ${CMAKE_MATCH_3} ${_month_name} ${_year} 12:00:00 +0000")

set(PKG_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${PKG_OUT})
find_program(GZIP gzip REQUIRED)

# Configured from CMake's version and release day, then compressed as Debian keeps them.
set(_configured
  "dice-race.6.in|dice-race.6"
  "dice-race-replay.6.in|dice-race-replay.6"
  "changelog.Debian.in|changelog.Debian")
set(_compressed)
foreach(pair ${_configured})
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 _in)
  list(GET pair 1 _out)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${_in} ${PKG_OUT}/${_out} @ONLY)
  add_custom_command(OUTPUT ${PKG_OUT}/${_out}.gz
    COMMAND ${GZIP} -9nc ${PKG_OUT}/${_out} > ${PKG_OUT}/${_out}.gz
    DEPENDS ${PKG_OUT}/${_out})
  list(APPEND _compressed ${PKG_OUT}/${_out}.gz)
endforeach()
# What each version brought, as Debian keeps an upstream changelog.
add_custom_command(OUTPUT ${PKG_OUT}/changelog.gz
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/NEWS.md > ${PKG_OUT}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/NEWS.md)
list(APPEND _compressed ${PKG_OUT}/changelog.gz)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dice-race.desktop.in ${PKG_OUT}/dice-race.desktop @ONLY)
set(DICE_RACE_METAINFO_ADDRESSES "")
if(DICE_RACE_HOMEPAGE)
  string(REGEX REPLACE "/+$" "" _home "${DICE_RACE_HOMEPAGE}")
  string(CONCAT DICE_RACE_METAINFO_ADDRESSES
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The board, with the cars on the track and the dice</caption>\n"
    "      <image>${_home}/screenshots/board.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n"
    "  <url type=\"homepage\">${_home}/</url>\n")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in
               ${PKG_OUT}/${DICE_RACE_APP_ID}.metainfo.xml @ONLY)

# The icon at every usual size (tools/title_icon.cpp draws each).
set(DICE_RACE_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_icons)
foreach(size ${DICE_RACE_ICON_SIZES})
  set(_icon ${PKG_OUT}/icons/${size}x${size}/dice-race.png)
  file(MAKE_DIRECTORY ${PKG_OUT}/icons/${size}x${size})
  add_custom_command(OUTPUT ${_icon}
    COMMAND ${DICE_RACE_TOOL_icon_png} ${_icon} ${size}
    DEPENDS ${DICE_RACE_TOOL_icon_png} VERBATIM)
  list(APPEND _icons ${_icon})
  install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The metainfo's screenshot, to publish at DICE_RACE_HOMEPAGE/screenshots/board.png: the board
# after 22 turns of two players and the computer, as the runner shows it.
string(REPEAT "{wait 3}n{wait 5}n{wait 2}nn" 22 _turns)
add_custom_command(OUTPUT ${PKG_OUT}/screenshots/board.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PKG_OUT}/screenshots
  COMMAND ${DICE_RACE_TOOL_dice-race-replay} --seed 7 --poll-limit 0
          --final ${PKG_OUT}/screenshots/board.png
          --type "xT2{Enter}ona{Enter}jonas{Enter}${_turns}"
  DEPENDS ${DICE_RACE_TOOL_dice-race-replay} VERBATIM)
add_custom_target(dice_race_files ALL
  DEPENDS ${_icons} ${_compressed} ${PKG_OUT}/screenshots/board.png)

# The headless runner is the same game played from a key script, with its man page in section
# 6 beside the game's: both programs go to one folder (games in the Debian package).
install(TARGETS dice-race dice-race-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PKG_OUT}/dice-race.6.gz ${PKG_OUT}/dice-race-replay.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PKG_OUT}/dice-race.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PKG_OUT}/${DICE_RACE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PKG_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB in the build folder: a package for Debian 12, its library dependencies found by
# dpkg-shlibdeps, its programs stripped.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dice-race)
set(CPACK_PACKAGE_CONTACT "${DICE_RACE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dice race of cars along a winding board track")
# CPack turns quotes and apostrophes there into XML entities: the text uses none.
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_LIST_DIR}/description.txt)
# The Debian changelog and lintian override only this package holds, folders 0755 and the
# source's dates: cpack_staging.cmake, on the staged files.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_staging.cmake)
set(CPACK_DICE_RACE_DEBIAN_CHANGELOG ${PKG_OUT}/changelog.Debian.gz)
set(CPACK_DICE_RACE_LINTIAN_OVERRIDES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides)
# The dates a package built without SOURCE_DATE_EPOCH takes: the last commit's, or outside a
# clone the release day's noon.
execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                OUTPUT_VARIABLE _commit_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _git_result ERROR_QUIET)
if(_git_result EQUAL 0 AND _commit_epoch MATCHES "^[0-9]+$")
  set(CPACK_DICE_RACE_SOURCE_DATE_EPOCH ${_commit_epoch})
else()
  # Days since 1970-01-01 of the release day (the civil calendar counted in eras of 400 years).
  set(_y ${_year})
  if(_month LESS_EQUAL 2)
    math(EXPR _y "${_y} - 1")
  endif()
  math(EXPR _era "${_y} / 400")
  math(EXPR _yoe "${_y} - ${_era} * 400")
  math(EXPR _doy "(153 * ((${_month} + 9) % 12) + 2) / 5 + ${_day} - 1")
  math(EXPR _doe "${_yoe} * 365 + ${_yoe} / 4 - ${_yoe} / 100 + ${_doy}")
  math(EXPR CPACK_DICE_RACE_SOURCE_DATE_EPOCH
       "(${_era} * 146097 + ${_doe} - 719468) * 86400 + 12 * 3600")
endif()
include(CPack)
