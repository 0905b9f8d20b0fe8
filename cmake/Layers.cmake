# The layers of the program's code and the checks that hold them.
#
# velmora_layer(<folder> [<lower layer>...] [WIDGETS] [LIBS <library>...])
#   declares a layer, bottom up: a layer may use the layers it names and
#   everything below those. A model layer (no WIDGETS) gets the layer
#   <folder>/ui above it, which may use <folder> and the ui layers of the
#   named lower layers, and may link Qt Widgets.
# velmora_build_layers()
#   makes one library per layer and the checks (see CheckLayers.cmake).
# velmora_program_layers(<folder> <out>)
#   the layers a program on top of <folder> is made of, bottom up.

set_property(GLOBAL PROPERTY VELMORA_LAYER_FOLDERS "")

function(_velmora_add_layer folder widgets uses libs)
  foreach(lower ${uses})
    get_property(known GLOBAL PROPERTY VELMORA_LAYER_FOLDERS)
    if(NOT lower IN_LIST known)
      message(FATAL_ERROR "layer ${folder}: ${lower} is not a layer declared below it")
    endif()
    get_property(lowerWidgets GLOBAL PROPERTY "VELMORA_LAYER_WIDGETS_${lower}")
    if(lowerWidgets AND NOT widgets)
      message(FATAL_ERROR "layer ${folder}: a model layer cannot use the window layer ${lower}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELMORA_LAYER_FOLDERS "${folder}")
  set_property(GLOBAL PROPERTY "VELMORA_LAYER_WIDGETS_${folder}" ${widgets})
  set_property(GLOBAL PROPERTY "VELMORA_LAYER_USES_${folder}" "${uses}")
  set_property(GLOBAL PROPERTY "VELMORA_LAYER_LIBS_${folder}" "${libs}")
endfunction()

function(velmora_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 L "WIDGETS" "" "LIBS")
  set(lower ${L_UNPARSED_ARGUMENTS})
  if(L_WIDGETS)
    set(uses "")
    foreach(d ${lower})
      list(APPEND uses ${d})
      get_property(known GLOBAL PROPERTY VELMORA_LAYER_FOLDERS)
      if("${d}/ui" IN_LIST known)
        list(APPEND uses ${d}/ui)
      endif()
    endforeach()
    _velmora_add_layer(${folder} ON "${uses}" "${L_LIBS}")
  else()
    _velmora_add_layer(${folder} OFF "${lower}" "${L_LIBS}")
    set(uiUses ${folder})
    foreach(d ${lower})
      list(APPEND uiUses ${d}/ui)
    endforeach()
    _velmora_add_layer(${folder}/ui ON "${uiUses}" "")
  endif()
endfunction()

function(velmora_layer_target folder out)
  string(REPLACE "/" "_" name "velmora_${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Every layer a layer may use: the closure of the ones it names.
function(_velmora_layer_closure folder out)
  set(result "")
  get_property(pending GLOBAL PROPERTY "VELMORA_LAYER_USES_${folder}")
  while(pending)
    list(POP_FRONT pending d)
    if(NOT d IN_LIST result)
      list(APPEND result ${d})
      get_property(more GLOBAL PROPERTY "VELMORA_LAYER_USES_${d}")
      list(APPEND pending ${more})
    endif()
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The layers a program on top of <folder> holds, <folder> with every layer
# below it, bottom up (the order of the layer table).
function(velmora_program_layers folder out)
  _velmora_layer_closure(${folder} below)
  get_property(folders GLOBAL PROPERTY VELMORA_LAYER_FOLDERS)
  set(result "")
  foreach(f ${folders})
    if(f IN_LIST below OR f STREQUAL folder)
      list(APPEND result ${f})
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The program holds the code of the layer folder and of every layer below
# it, the objects their libraries are made of, rather than loading those
# libraries: each library loaded at start costs its mapping and the lookup
# of its symbols, and the program needs no search path for them. Bottom up,
# as the libraries would start, so that static initialisers run in the same
# order.
function(velmora_hold_layers program folder)
  velmora_program_layers(${folder} layers)
  foreach(layer ${layers})
    velmora_layer_target(${layer} target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      target_sources(${program} PRIVATE $<TARGET_OBJECTS:${target}>)
      add_dependencies(${program} ${target})
    endif()
    get_target_property(uses ${target} INTERFACE_LINK_LIBRARIES)
    foreach(use ${uses})
      if(use AND NOT use MATCHES "^velmora_")
        target_link_libraries(${program} PRIVATE ${use})
      endif()
    endforeach()
  endforeach()
  target_include_directories(${program} PRIVATE "${CMAKE_SOURCE_DIR}")
  set_target_properties(${program} PROPERTIES SKIP_BUILD_RPATH ON INSTALL_RPATH "")
endfunction()

macro(velmora_build_layers)
  _velmora_build_layers()
  set(VELMORA_STORED_CLASSES "${CMAKE_BINARY_DIR}/layers/stored-classes.txt")
  get_property(VELMORA_LAYER_CHECK_ARGS GLOBAL PROPERTY VELMORA_LAYER_CHECK_ARGS)
  get_property(VELMORA_LAYER_FOLDERS GLOBAL PROPERTY VELMORA_LAYER_FOLDERS)
  set(VELMORA_LAYER_TARGETS "")
  foreach(_folder ${VELMORA_LAYER_FOLDERS})
    velmora_layer_target(${_folder} _target)
    list(APPEND VELMORA_LAYER_TARGETS ${_target})
  endforeach()
  # Every layer, for programs outside the layers (tests, benchmarks, fuzzers).
  add_library(velmora_all_layers INTERFACE)
  target_link_libraries(velmora_all_layers INTERFACE ${VELMORA_LAYER_TARGETS})
  target_link_options(velmora_all_layers INTERFACE "LINKER:--no-as-needed")
endmacro()

# Folders under a layer folder that are not part of its library: deeper
# layers and program folders (their own CMakeLists.txt).
function(_velmora_excluded_subfolders folder out)
  get_property(folders GLOBAL PROPERTY VELMORA_LAYER_FOLDERS)
  set(result "")
  foreach(other ${folders})
    string(FIND "${other}/" "${folder}/" at)
    if(at EQUAL 0 AND NOT other STREQUAL folder)
      list(APPEND result "${other}")
    endif()
  endforeach()
  file(GLOB_RECURSE lists RELATIVE "${CMAKE_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*/CMakeLists.txt")
  foreach(list ${lists})
    get_filename_component(dir "${list}" DIRECTORY)
    list(APPEND result "${dir}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The sources of a layer's library: every .cpp and .h under its folder but
# those of excluded sub-folders and the folder's own main.cpp (a program's).
function(_velmora_layer_sources folder out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
  list(REMOVE_ITEM sources "${CMAKE_SOURCE_DIR}/${folder}/main.cpp")
  _velmora_excluded_subfolders(${folder} excluded)
  foreach(dir ${excluded})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/")
  endforeach()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

# Every folder that builds programs, bottom up: layer folders with a
# CMakeLists.txt and the program sub-folders under them.
function(velmora_program_folders out)
  get_property(folders GLOBAL PROPERTY VELMORA_LAYER_FOLDERS)
  set(result "")
  foreach(folder ${folders})
    if(EXISTS "${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt")
      list(APPEND result "${folder}")
    endif()
    file(GLOB_RECURSE lists RELATIVE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/${folder}/*/CMakeLists.txt")
    foreach(list ${lists})
      get_filename_component(dir "${list}" DIRECTORY)
      _velmora_owner_layer("${dir}" owner)
      if(owner STREQUAL folder)
        list(APPEND result "${dir}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The deepest layer folder that holds a path.
function(_velmora_owner_layer path out)
  get_property(folders GLOBAL PROPERTY VELMORA_LAYER_FOLDERS)
  set(best "")
  foreach(folder ${folders})
    string(LENGTH "${folder}" len)
    string(LENGTH "${best}" bestLen)
    string(FIND "${path}/" "${folder}/" at)
    if(at EQUAL 0 AND len GREATER bestLen)
      set(best "${folder}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(_velmora_build_layers)
  get_property(folders GLOBAL PROPERTY VELMORA_LAYER_FOLDERS)
  set(table "# Generated from the layer table in CMakeLists.txt.\nset(VELMORA_LAYERS \"${folders}\")\n")
  set(layerSources "")
  foreach(folder ${folders})
    velmora_layer_target(${folder} name)
    get_property(widgets GLOBAL PROPERTY "VELMORA_LAYER_WIDGETS_${folder}")
    get_property(uses GLOBAL PROPERTY "VELMORA_LAYER_USES_${folder}")
    get_property(libs GLOBAL PROPERTY "VELMORA_LAYER_LIBS_${folder}")
    _velmora_layer_sources(${folder} sources)
    list(APPEND layerSources ${sources})
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
      add_library(${name} SHARED ${sources})
      set(scope PUBLIC)
      target_compile_definitions(${name} PRIVATE VELMORA_SOURCE_DATA_DIR="${VELMORA_SOURCE_DATA_DIR}")
      if(NOT VELMORA_SANITIZE AND NOT VELMORA_TSAN)
        # Each library names every library it uses.
        target_link_options(${name} PRIVATE "LINKER:--no-undefined")
      endif()
      # Every layer below is loaded, also one whose classes only register
      # themselves (no code calls them yet), so that they can be read.
      target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
    else()
      add_library(${name} INTERFACE)
      set(scope INTERFACE)
    endif()
    target_include_directories(${name} ${scope} "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} ${scope} Qt6::Core Qt6::Gui ${libs})
    if(widgets)
      target_link_libraries(${name} ${scope} Qt6::Widgets)
    endif()
    foreach(lower ${uses})
      velmora_layer_target(${lower} lowerName)
      target_link_libraries(${name} ${scope} ${lowerName})
    endforeach()
    _velmora_layer_closure(${folder} allowed)
    string(MAKE_C_IDENTIFIER "${folder}" id)
    string(APPEND table "set(VELMORA_LAYER_ALLOWED_${id} \"${allowed}\")\n")
    string(APPEND table "set(VELMORA_LAYER_WIDGETS_${id} ${widgets})\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/layers/LayerTable.cmake" CONTENT "${table}")

  # The Qt Widgets headers, which no model layer may include.
  get_target_property(widgetsIncludes Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(widgetsHeaders "")
  foreach(dir ${widgetsIncludes})
    if(dir MATCHES "/QtWidgets$")
      set(widgetsHeaders "${dir}")
    endif()
  endforeach()

  set(checkArgs -DVELMORA_LAYER_TABLE=${CMAKE_BINARY_DIR}/layers/LayerTable.cmake
      -DVELMORA_WIDGETS_HEADERS=${widgetsHeaders})
  # The build fails on an include from a lower layer to a higher one; a test
  # says the same, and another shows the check finds planted faults.
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/layers/checked.stamp"
    COMMAND ${CMAKE_COMMAND} ${checkArgs} -DVELMORA_SOURCE_ROOT=${CMAKE_SOURCE_DIR}
            -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake"
    COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/layers/checked.stamp"
    DEPENDS ${layerSources} "${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake" "${CMAKE_BINARY_DIR}/layers/LayerTable.cmake"
    COMMENT "Checking the layer table")
  add_custom_target(velmora_layer_check ALL DEPENDS "${CMAKE_BINARY_DIR}/layers/checked.stamp")
  set_property(GLOBAL PROPERTY VELMORA_LAYER_CHECK_ARGS "${checkArgs}")

  # The stored class names the sources register; test programs and Velmora
  # show that each one resolves once the layers are loaded.
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/layers/stored-classes.txt"
    COMMAND ${CMAKE_COMMAND} -DVELMORA_LAYER_TABLE=${CMAKE_BINARY_DIR}/layers/LayerTable.cmake
            -DVELMORA_SOURCE_ROOT=${CMAKE_SOURCE_DIR} -DOUTPUT=${CMAKE_BINARY_DIR}/layers/stored-classes.txt
            -P "${CMAKE_SOURCE_DIR}/cmake/StoredClasses.cmake"
    DEPENDS ${layerSources} "${CMAKE_SOURCE_DIR}/cmake/StoredClasses.cmake" "${CMAKE_BINARY_DIR}/layers/LayerTable.cmake"
    COMMENT "Listing the stored classes")
  add_custom_target(velmora_stored_classes ALL DEPENDS "${CMAKE_BINARY_DIR}/layers/stored-classes.txt")

  # After every folder has added its own links: no model layer may reach Qt
  # Widgets, directly or through another library.
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _velmora_check_model_links)
endfunction()

function(_velmora_links_widgets target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets" OR t STREQUAL "Qt::Widgets")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${t} AND t MATCHES "^velmora_")
      get_target_property(type ${t} TYPE)
      set(links "")
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${t} LINK_LIBRARIES)
      endif()
      get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
      foreach(l ${links} ${ilinks})
        if(l AND NOT l MATCHES "-NOTFOUND$")
          list(APPEND pending ${l})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(_velmora_check_model_links)
  get_property(folders GLOBAL PROPERTY VELMORA_LAYER_FOLDERS)
  foreach(folder ${folders})
    get_property(widgets GLOBAL PROPERTY "VELMORA_LAYER_WIDGETS_${folder}")
    if(widgets)
      continue()
    endif()
    velmora_layer_target(${folder} name)
    _velmora_links_widgets(${name} links)
    if(links)
      message(FATAL_ERROR "${name} (${folder}/) is a model layer and links Qt6::Widgets; "
                          "windows belong in ${folder}/ui/")
    endif()
  endforeach()
endfunction()
