# Helpers shared by every folder's CMakeLists.txt.

# One static library per source folder: every .cpp/.h of the folder (and its
# subfolders named in SUBDIRS) goes in, so adding a file needs no edit here;
# EXCLUDE names files of the folder that belong elsewhere (a program's main).
function(quindaro_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(sub ${ARG_SUBDIRS})
    file(GLOB subsrcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h")
    list(APPEND srcs ${subsrcs})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs "${CMAKE_CURRENT_SOURCE_DIR}/${ex}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quindaro_pch(${name})
endfunction()

# Qt headers are the bulk of every translation unit: precompile them once.
function(quindaro_pch target)
  if(TARGET quindaro_pch_host)
    target_precompile_headers(${target} REUSE_FROM quindaro_pch_host)
  endif()
endfunction()

# One test program per folder of tests/: every *_test.cpp of the folder, the
# shared fixtures and main, each test case a CTest test of its own.
function(quindaro_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE quindaro_testsupport ${ARG_DEPS})
  quindaro_pch(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${name} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false"
    DISCOVERY_TIMEOUT 60)
endfunction()
