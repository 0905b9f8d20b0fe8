# Checks the sources against the layer table (cmake -P):
#   -DVELMORA_LAYER_TABLE=<build>/layers/LayerTable.cmake
#   -DVELMORA_SOURCE_ROOT=<folder whose sub-folders are the layers>
#   -DVELMORA_WIDGETS_HEADERS=<Qt's QtWidgets include folder>
# A file belongs to the deepest layer folder that holds it. It fails, naming
# each file and line, when a file includes a header of a layer that its own
# layer may not use (a higher one or a sibling), or when a file of a model
# layer includes a Qt Widgets header.
cmake_minimum_required(VERSION 3.25)
include("${VELMORA_LAYER_TABLE}")

# The layer that owns a path (a folder or a file relative to the root), or "".
function(owner_of path out)
  set(best "")
  foreach(layer ${VELMORA_LAYERS})
    string(LENGTH "${layer}" len)
    string(LENGTH "${best}" bestLen)
    if(len GREATER bestLen)
      string(FIND "${path}/" "${layer}/" at)
      if(at EQUAL 0)
        set(best "${layer}")
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(widgetsHeaders "")
if(VELMORA_WIDGETS_HEADERS)
  file(GLOB widgetsHeaders RELATIVE "${VELMORA_WIDGETS_HEADERS}" "${VELMORA_WIDGETS_HEADERS}/Q*")
endif()

set(files "")
foreach(layer ${VELMORA_LAYERS})
  file(GLOB_RECURSE found RELATIVE "${VELMORA_SOURCE_ROOT}" "${VELMORA_SOURCE_ROOT}/${layer}/*.cpp"
       "${VELMORA_SOURCE_ROOT}/${layer}/*.h")
  list(APPEND files ${found})
endforeach()
list(REMOVE_DUPLICATES files)
list(SORT files)

set(faults "")
foreach(file ${files})
  owner_of("${file}" layer)
  string(MAKE_C_IDENTIFIER "${layer}" id)
  set(allowed ${VELMORA_LAYER_ALLOWED_${id}})
  set(model TRUE)
  if(VELMORA_LAYER_WIDGETS_${id})
    set(model FALSE)
  endif()
  file(STRINGS "${VELMORA_SOURCE_ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      owner_of("${header}" target)
      if(target AND NOT target STREQUAL layer AND NOT target IN_LIST allowed)
        list(APPEND faults "${file}: includes \"${header}\": layer ${layer}/ may not use ${target}/")
      endif()
    elseif(model AND line MATCHES "#[ \t]*include[ \t]*<(QtWidgets/)?([A-Za-z]+)>")
      if(CMAKE_MATCH_1 OR CMAKE_MATCH_2 IN_LIST widgetsHeaders)
        list(APPEND faults "${file}: includes <${CMAKE_MATCH_1}${CMAKE_MATCH_2}>: model layer ${layer}/ may not use Qt Widgets")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The layer table does not hold (${count}):\n  ${text}\n"
                      "See the layer table in CMakeLists.txt and docs/architecture.md.")
endif()
list(LENGTH files count)
message(STATUS "Layer table holds (${count} files)")
