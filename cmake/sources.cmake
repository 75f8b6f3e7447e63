# The sources of the machine and of the game: one list for the native build and the page's,
# which include this file. The glyphs (font_data.cpp) are generated and added by each build.
get_filename_component(DICE_RACE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

file(GLOB DICE_RACE_SCREEN_SOURCES CONFIGURE_DEPENDS
     ${DICE_RACE_ROOT}/screen/*.cpp ${DICE_RACE_ROOT}/screen/painter/*.cpp
     ${DICE_RACE_ROOT}/screen/sound/*.cpp ${DICE_RACE_ROOT}/screen/text/*.cpp)
file(GLOB DICE_RACE_GAME_SOURCES CONFIGURE_DEPENDS
     ${DICE_RACE_ROOT}/game/*.cpp ${DICE_RACE_ROOT}/board/*.cpp ${DICE_RACE_ROOT}/turns/*.cpp
     ${DICE_RACE_ROOT}/presentation/*.cpp)
