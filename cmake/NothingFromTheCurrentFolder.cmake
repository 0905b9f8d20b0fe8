# Fails when a program or library of the build tree (BUILD_DIR) has an empty
# entry in its library search path, which makes the loader look in the
# current folder, or when PROGRAM does not start from a folder that holds a
# broken copy of a library it uses (cmake -P; WORK is a scratch folder).
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE built LIST_DIRECTORIES false "${BUILD_DIR}/*.so" "${BUILD_DIR}/Velmora"
     "${BUILD_DIR}/uninstall/*/Uninst" "${BUILD_DIR}/uninstall/*/uninstaller")
list(FILTER built EXCLUDE REGEX "/CMakeFiles/")
if(NOT built)
  message(FATAL_ERROR "nothing built under ${BUILD_DIR}")
endif()
foreach(file ${built})
  execute_process(COMMAND readelf -d "${file}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf -d ${file} failed (${rc})")
  endif()
  if(out MATCHES "R(UN)?PATH\\)[^[]*\\[([^]]*)\\]")
    set(path "${CMAKE_MATCH_2}")
    if(path STREQUAL "" OR path MATCHES "^:|::|:$")
      message(FATAL_ERROR "${file} looks for libraries in the current folder: [${path}]")
    endif()
  endif()
endforeach()

set(folder "${WORK}/current-folder-libraries")
file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/libfontconfig.so.1" "not a library")
execute_process(COMMAND "${PROGRAM}" --stored-classes WORKING_DIRECTORY "${folder}"
                OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${folder}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} took a library from its current folder (${rc}):\n${err}")
endif()
