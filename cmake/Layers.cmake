# The layers of src/: each library may include the headers of the layers it links, directly or
# through them, and no others. The check runs as part of building the library, whenever one of
# its files changes, so an include of a higher layer fails the build.
# quillmarch_layer(<target> <folder> [BELOW <folder>...]): `target` builds src/<folder>/ and
# links the libraries of the layers named, and with them the layers those link. This is the
# one place where the links between layers are made.
function(quillmarch_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "BELOW")
  set_property(GLOBAL PROPERTY QUILLMARCH_LAYER_TARGET_${folder} ${target})
  set(below "")
  foreach(lower IN LISTS layer_BELOW)
    get_property(lowerTarget GLOBAL PROPERTY QUILLMARCH_LAYER_TARGET_${lower})
    if(NOT lowerTarget)
      message(FATAL_ERROR "Layer ${folder} is declared before the layer ${lower} it links")
    endif()
    target_link_libraries(${target} PUBLIC ${lowerTarget})
    get_property(lowerBelow GLOBAL PROPERTY QUILLMARCH_LAYERS_BELOW_${lower})
    list(APPEND below ${lower} ${lowerBelow})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set_property(GLOBAL PROPERTY QUILLMARCH_LAYERS_BELOW_${folder} "${below}")

  string(REPLACE ";" "," allowed "${below}")
  set(root ${PROJECT_SOURCE_DIR}/src)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
  set(stamp ${PROJECT_BINARY_DIR}/layers/${folder}.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLAYER=${folder} -DALLOWED=${allowed}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that src/${folder}/ includes only the layers below it"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()
