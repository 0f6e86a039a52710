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

# kestrl_check_core(LAYER...): once these layers are built, checks that
# their libraries call nothing of the host (only the C and C++ runtime's
# functions listed in cmake/check_core.cmake) and that their sources include
# the standard library's headers by bare name and the project's own by layer
# path, and never name errno or the host's error codes. kestrl waits for it.
function(kestrl_check_core)
  set(sources)
  set(libraries)
  foreach(layer IN LISTS ARGN)
    file(GLOB layer_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.h
         ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
    list(APPEND sources ${layer_sources})
    get_target_property(type kestrl_${layer} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND libraries kestrl_${layer})
    endif()
  endforeach()
  list(TRANSFORM libraries REPLACE "(.+)" "$<TARGET_FILE:\\1>" OUTPUT_VARIABLE library_files)
  list(JOIN library_files "|" library_list)
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/src/ OUTPUT_VARIABLE folders)
  list(JOIN folders "|" folder_list)
  set(stamp ${CMAKE_BINARY_DIR}/core_checked.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DLIBRARIES=${library_list}" "-DFOLDERS=${folder_list}"
            -DCOMPILER=${CMAKE_CXX_COMPILER} -DNM=${CMAKE_NM} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_core.cmake
    DEPENDS ${libraries} ${sources} ${CMAKE_SOURCE_DIR}/cmake/check_core.cmake
    COMMENT "Checking that the core calls and includes nothing of the host"
    VERBATIM)
  add_custom_target(kestrl_core_checked ALL DEPENDS ${stamp})
endfunction()
