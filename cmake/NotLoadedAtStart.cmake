# Fails when PROGRAM, or a library it is linked with, loads a library whose
# file name matches LIBRARY (a regular expression) at start; WHAT names it
# in the message (cmake -P).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${rc})")
endif()
if(NOT out MATCHES "libQt6Widgets")
  message(FATAL_ERROR "ldd did not list the program's libraries:\n${out}")
endif()
if(out MATCHES "${LIBRARY}")
  message(FATAL_ERROR "${PROGRAM} loads ${WHAT} at start:\n${out}")
endif()
