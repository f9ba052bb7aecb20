# The libraries stand in one line, each using only what stands before it. Fails, naming the lines,
# when a file of one includes a header of a library after it (or of anything that is no library);
# the companion programs may use the kits alone.
# Usage: cmake -DSOURCE_DIR=<source tree> -P cmake/CheckLayers.cmake
set(layers kits/file kits/xml kits/protect kits/http kits/httpdlg core exchange forms shell)
list(FIND layers kits/httpdlg last_kit)

# Position in the line of the library that holds path, -1 for none.
function(layer_of path out)
  set(found -1)
  set(i 0)
  foreach(layer ${layers})
    if(path MATCHES "^${layer}/")
      set(found ${i})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Appends to violations every quoted include of the files that is neither below limit nor own_prefix.
function(check_files files limit own_prefix)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      layer_of("${header}" at)
      if(own_prefix AND header MATCHES "^${own_prefix}/")
        continue()
      endif()
      if(at EQUAL -1 OR at GREATER limit)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        set(violations "${violations}  ${rel} includes \"${header}\"\n")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

set(violations "")
set(i 0)
foreach(layer ${layers})
  file(GLOB files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  check_files("${files}" ${i} "")
  math(EXPR i "${i} + 1")
endforeach()
file(GLOB_RECURSE files ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
check_files("${files}" ${last_kit} tools)

if(violations)
  message(FATAL_ERROR "Includes against the order of the libraries (${layers}):\n${violations}")
endif()
message(STATUS "Layering holds: ${layers}")
