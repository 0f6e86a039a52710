# The build that a build for another machine compares its screens with:
# kestrl and make_demo_users for this machine. KESTRL_REFERENCE_BINARY and
# KESTRL_REFERENCE_MAKE_DEMO_USERS name one built elsewhere; left empty, they
# are built here, from the same sources, in host-reference/ of this tree
# (the tool alone, no tests), so that a fresh clone's tests compare too.
# KESTRL_REFERENCE_BUILD in the environment, a tree with both (the suite's
# own build/ci, just built), is the default for them.
set(reference_default_kestrl "")
set(reference_default_make_demo_users "")
if(DEFINED ENV{KESTRL_REFERENCE_BUILD})
  set(reference_default_kestrl $ENV{KESTRL_REFERENCE_BUILD}/kestrl)
  set(reference_default_make_demo_users $ENV{KESTRL_REFERENCE_BUILD}/make_demo_users)
endif()
set(KESTRL_REFERENCE_BINARY "${reference_default_kestrl}" CACHE FILEPATH
    "A kestrl built for this machine, to compare with")
set(KESTRL_REFERENCE_MAKE_DEMO_USERS "${reference_default_make_demo_users}" CACHE FILEPATH
    "Its make_demo_users")

set(reference_kestrl ${KESTRL_REFERENCE_BINARY})
set(reference_make_demo_users ${KESTRL_REFERENCE_MAKE_DEMO_USERS})
if(CMAKE_CROSSCOMPILING AND NOT KESTRL_REFERENCE_BINARY)
  include(ExternalProject)
  set(reference_dir ${CMAKE_BINARY_DIR}/host-reference)
  # No toolchain file is handed on: the compiler is this machine's.
  ExternalProject_Add(host_reference
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${reference_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DKESTRL_TESTS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${reference_dir} --target kestrl make_demo_users
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${reference_dir}/kestrl ${reference_dir}/make_demo_users)
  set(reference_kestrl ${reference_dir}/kestrl)
  set(reference_make_demo_users ${reference_dir}/make_demo_users)
endif()
