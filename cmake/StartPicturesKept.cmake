# Starts PROGRAM three times in private XDG folders under WORK, each told to
# quit after its start (cmake -P): the first keeps the pictures its window
# drew from text in the cache folder; the second finds them all and leaves
# the file as it was; a damaged file is written again as the first wrote it.
cmake_minimum_required(VERSION 3.25)
set(home "${WORK}/start-pictures-kept")
include("${CMAKE_CURRENT_LIST_DIR}/PrivateHome.cmake")
velmora_private_home_for_a_timed_start("${home}")
# No album type chooser at start.
file(WRITE "${home}/config/Velmora/Velmora.ini" "[DIVezarede]\nVelmoraRecord\\STARTSELECTALBUM=0\n")
set(kept "${home}/cache/Velmora/drawn-pictures")

function(start what)
  execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0 OR NOT err MATCHES "velmora: main window painted")
    message(FATAL_ERROR "${what}: the program did not paint and end by itself (${rc}):\n${err}")
  endif()
endfunction()

start("first start")
if(NOT EXISTS "${kept}")
  message(FATAL_ERROR "the first start kept no pictures in ${kept}")
endif()
file(SHA256 "${kept}" first)
# A file written again is a new one put in its place (a new inode).
execute_process(COMMAND stat -c %i "${kept}" OUTPUT_VARIABLE firstFile OUTPUT_STRIP_TRAILING_WHITESPACE)
file(SIZE "${kept}" size)
if(size LESS 1000)
  message(FATAL_ERROR "the kept pictures are ${size} bytes")
endif()

start("second start")
file(SHA256 "${kept}" second)
execute_process(COMMAND stat -c %i "${kept}" OUTPUT_VARIABLE secondFile OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT second STREQUAL first OR NOT secondFile STREQUAL firstFile)
  message(FATAL_ERROR "the second start drew pictures the first had kept")
endif()

file(WRITE "${kept}" "not pictures")
start("start over a damaged file")
file(SHA256 "${kept}" third)
if(NOT third STREQUAL first)
  message(FATAL_ERROR "a damaged file was not written again as the first start wrote it")
endif()
