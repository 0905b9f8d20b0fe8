# Starts PROGRAM with the album ALBUM named on its command line, timed
# (VELMORA_STARTUP_TIME=1) and told to quit after the start, in private XDG
# folders under WORK: it must say when its window was painted, then end by
# itself with success (cmake -P).
cmake_minimum_required(VERSION 3.25)
set(home "${WORK}/startup-time-with-album")
include("${CMAKE_CURRENT_LIST_DIR}/PrivateHome.cmake")
velmora_private_home_for_a_timed_start("${home}")
# A copy: the program takes a lock beside the album it opens.
file(COPY_FILE "${ALBUM}" "${home}/album.vlm")
execute_process(COMMAND "${PROGRAM}" "${home}/album.vlm" RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program did not end by itself with success (${rc}):\n${err}")
endif()
if(NOT err MATCHES "velmora: main window painted [0-9]+ ms after start")
  message(FATAL_ERROR "no start-up time was printed:\n${err}")
endif()
if(NOT err MATCHES "\n  open ")
  message(FATAL_ERROR "the album was not opened:\n${err}")
endif()
