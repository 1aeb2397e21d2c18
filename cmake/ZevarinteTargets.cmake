# Helpers shared by every layer's CMakeLists.txt.
include_guard(GLOBAL)

# zevarinte_library(NAME SOURCES ... [DEPS ...]) : one static library per folder, included from the
# repository root (#include "engine/World.h").
function(zevarinte_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# zevarinte_test(NAME SOURCES ... [DEPS ...] [LABELS ...]) : a GoogleTest binary registered with CTest.
function(zevarinte_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "ZEVARINTE_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# zevarinte_add_subdirectories([DIR ...]) : adds each named sub-folder, in the order given; a named
# folder without a CMakeLists.txt is an error. With no names, every sub-folder that has a
# CMakeLists.txt, so a new folder joins the build as soon as it has one.
function(zevarinte_add_subdirectories)
  set(dirs ${ARGN})
  if(NOT dirs)
    file(GLOB found LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
    foreach(dir ${found})
      if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
        list(APPEND dirs ${dir})
      endif()
    endforeach()
  endif()
  foreach(dir ${dirs})
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      message(FATAL_ERROR "zevarinte_add_subdirectories: ${CMAKE_CURRENT_SOURCE_DIR}/${dir} has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()
