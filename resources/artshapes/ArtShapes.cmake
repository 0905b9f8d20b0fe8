# The outline presets: the generator turns the checked-in table into the
# stored blobs, which are compiled in as the Qt resources ":/artshape/<id>"
# of the outline library. Included from the top CMakeLists.txt, so that the
# generated source belongs to a target of the same directory.
add_executable(artshapegen "${CMAKE_SOURCE_DIR}/tools/artshapegen/main.cpp")
set(VELMORA_ARTSHAPE_DIR "${CMAKE_BINARY_DIR}/artshapes")
set(VELMORA_ARTSHAPE_TABLE "${CMAKE_SOURCE_DIR}/resources/artshapes/artshapes.txt")
add_custom_command(
  OUTPUT "${VELMORA_ARTSHAPE_DIR}/artshapes_rcc.cpp"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VELMORA_ARTSHAPE_DIR}"
  COMMAND artshapegen "${VELMORA_ARTSHAPE_TABLE}" "${VELMORA_ARTSHAPE_DIR}"
  COMMAND Qt6::rcc --name artshapes --output "${VELMORA_ARTSHAPE_DIR}/artshapes_rcc.cpp"
          "${VELMORA_ARTSHAPE_DIR}/artshapes.qrc"
  DEPENDS artshapegen "${VELMORA_ARTSHAPE_TABLE}"
  COMMENT "Generating the outline presets"
  VERBATIM)
set_source_files_properties("${VELMORA_ARTSHAPE_DIR}/artshapes_rcc.cpp" PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
