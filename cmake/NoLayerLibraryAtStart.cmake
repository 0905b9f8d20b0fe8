# Fails when PROGRAM loads one of the layer libraries at start: it is linked
# from their objects (cmake -P).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${rc})")
endif()
if(NOT out MATCHES "libQt6Widgets")
  message(FATAL_ERROR "ldd did not list the program's libraries:\n${out}")
endif()
if(out MATCHES "libvelmora_[A-Za-z_]*\\.so")
  message(FATAL_ERROR "${PROGRAM} loads a layer library at start:\n${out}")
endif()
