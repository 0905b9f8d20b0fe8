# Fails when PROGRAM, or a library it is linked with, needs Qt WebEngine:
# the browser is loaded only when a page is shown (cmake -P).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${rc})")
endif()
if(NOT out MATCHES "libQt6Widgets")
  message(FATAL_ERROR "ldd did not list the program's libraries:\n${out}")
endif()
if(out MATCHES "libQt6WebEngine[A-Za-z]*\\.so")
  message(FATAL_ERROR "${PROGRAM} loads Qt WebEngine at start:\n${out}")
endif()
