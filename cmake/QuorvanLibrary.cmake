# quorvan_library(<name> [EXCLUDE file...])
# One folder, one static library: every .cpp of the calling folder but the excluded ones. Its users see
# only this folder's headers, under the same path as in the source tree ("core/Paths.h"): the include
# root handed on is a folder of the build tree that links to this source folder alone, so a library
# that does not link another cannot include its headers either.
function(quorvan_library name)
  cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(f ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  add_library(${name} STATIC ${sources})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
endfunction()

# The libraries that hold no window code. They must link against the toolkit's base alone: this
# program takes every object of them and links it with nothing else, so a window call in any of them
# breaks the build.
function(quorvan_window_free_check)
  set(archives)
  foreach(lib ${ARGN})
    list(APPEND archives $<TARGET_FILE:${lib}>)
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/window_free_check.cpp "int main() { return 0; }\n")
  add_executable(window_free_check ${PROJECT_BINARY_DIR}/window_free_check.cpp)
  target_link_options(window_free_check PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive)
  target_link_libraries(window_free_check PRIVATE ${ARGN})
endfunction()
