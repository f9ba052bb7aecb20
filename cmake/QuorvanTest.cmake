# quorvan_add_test(<name> LABEL unit|gui|transfer [WINDOWS] [WM] [SCREEN WxHxD] SOURCES ... [LIBS ...]
#                  [TIMEOUT s])
# Registers a GoogleTest program with CTest. gui tests, and others marked WINDOWS, get a wx application
# and run on an X server of their own (tests/support/own-display.sh), so that ctest -j runs them side
# by side safely; WM puts openbox on that server, SCREEN sets its size (default 1280x1024x24).
# transfer tests also run under the thread sanitizer.
find_package(GTest REQUIRED)
function(quorvan_add_test name)
  cmake_parse_arguments(T "WINDOWS;WM" "LABEL;TIMEOUT;SCREEN" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_LABEL STREQUAL "gui" OR T_WINDOWS)
    set(entry quorvan_test_main_gui)
    set(display ${PROJECT_SOURCE_DIR}/tests/support/own-display.sh)
    if(T_SCREEN)
      list(APPEND display --screen ${T_SCREEN})
    endif()
    if(T_WM)
      list(APPEND display --wm)
    endif()
    list(APPEND display --)
  else()
    set(entry quorvan_test_main_unit)
    set(display "")
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} quorvan_test_support ${entry} GTest::gtest)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${display} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "NO_AT_BRIDGE=1;QUORVAN_SOURCE_DIR=${PROJECT_SOURCE_DIR};QUORVAN_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
