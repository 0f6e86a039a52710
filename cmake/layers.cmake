# The layers of kestrl, each one static library over one folder of src/.
#
# A layer's headers are included as "<layer>/<file>.h". Its include
# directory is a view of its own: build/layers/<layer>/, holding nothing but
# a link named <layer> to src/<layer>. A layer gets the views of the layers
# it links, and of no others, so an include of a higher layer's header, or of
# the Linux layer's, does not compile.

# kestrl_layer(NAME SOURCES file... [LINKS target...])
function(kestrl_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SOURCES;LINKS")
  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${view}/${name} SYMBOLIC)
  if(LAYER_SOURCES)
    add_library(kestrl_${name} STATIC ${LAYER_SOURCES})
    target_include_directories(kestrl_${name} PUBLIC ${view})
    target_link_libraries(kestrl_${name} PUBLIC ${LAYER_LINKS})
  else()
    # A layer of headers alone (the host seam).
    add_library(kestrl_${name} INTERFACE)
    target_include_directories(kestrl_${name} INTERFACE ${view})
    target_link_libraries(kestrl_${name} INTERFACE ${LAYER_LINKS})
  endif()
endfunction()

# kestrl_check_core_sources(LAYER...): before any of these layers is built,
# checks that their sources include no host header (only the C++ standard
# library's and the project's own, by their layer paths) and never name the
# host's error codes.
function(kestrl_check_core_sources)
  set(sources)
  foreach(layer IN LISTS ARGN)
    file(GLOB layer_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.h
         ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
    list(APPEND sources ${layer_sources})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/core_sources_checked.stamp)
  string(REPLACE ";" "|" source_list "${sources}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DSOURCES=${source_list}" -DCOMPILER=${CMAKE_CXX_COMPILER} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_core_sources.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/check_core_sources.cmake
    COMMENT "Checking that the core includes no host header"
    VERBATIM)
  add_custom_target(kestrl_core_sources_checked DEPENDS ${stamp})
  foreach(layer IN LISTS ARGN)
    add_dependencies(kestrl_${layer} kestrl_core_sources_checked)
  endforeach()
endfunction()
