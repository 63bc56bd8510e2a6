# Every folder of engine/ and game/ is one static library made of the .cpp files in it, so a new
# source file needs no edit here. Dependencies between folders are declared where the folder is added.
# EXCLUDE names subfolders of `dir` that make libraries of their own.
function(glider_module target dir)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  get_filename_component(abs ${dir} ABSOLUTE)
  foreach(sub ${M_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${abs}/(\\./)?${sub}/")  # the glob of "." keeps a "./"
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
  else()
    add_library(${target} INTERFACE)
  endif()
  if(srcs)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  else()
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

# One test executable per folder of tests/, its cases listed one by one in ctest.
function(glider_test target dir)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE GLIDER_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               GLIDER_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
