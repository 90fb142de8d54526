# Tests must leave the staged runtime tree as the build made it (each test
# works on a copy of its own). MODE=mark notes the time before the tests;
# MODE=check, after them, names every file of the tree written since.
# Run: cmake -DMODE=mark|check -DSTAGE=<stage> -DMARKER=<file> -P StageWatch.cmake
cmake_minimum_required(VERSION 3.25)
if(MODE STREQUAL "mark")
  file(TOUCH ${MARKER})
  return()
endif()
find_program(FIND find REQUIRED)
execute_process(COMMAND ${FIND} ${STAGE} -newer ${MARKER} -not -type d
                OUTPUT_VARIABLE written OUTPUT_STRIP_TRAILING_WHITESPACE)
if(written)
  message(FATAL_ERROR "Tests wrote into the staged tree:\n${written}")
endif()
message(STATUS "The staged tree is as the build left it")
