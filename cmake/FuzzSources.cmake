# The fuzz build compiles the library files its targets can reach, not every
# page with its widgets: kvr_fuzz_sources(OUT) lists them (absolute paths).
#
# The walk follows the #include "..." lines from tests/fuzz/*.cpp. A folder
# below the pages (KVR_FUZZ_WHOLE_FOLDERS) is taken whole once any of its
# files is reached: its classes spread over many files, and the moc code of
# one needs every other of its Qt classes. In a page folder a reached header
# X.h brings the folder's files X*.cpp (so ModTaratura.h brings
# ModTaraturaParametri.cpp), and each brings what it includes in turn; the
# pages' own forms, which no reader includes, stay out. A .cpp that a target
# includes itself is compiled into that target and not into its library.
#
# Should a target come to need a file the walk misses, its link fails with
# "undefined reference"; scripts/test.sh then builds the fuzz targets again
# with every library whole (KVR_FUZZ_ALL_SOURCES=ON) and says so. Including
# the header of what a reader uses keeps the walk right.
set(KVR_FUZZ_WHOLE_FOLDERS platform core ecu gui mainwindow shell bridge sim launcher)
option(KVR_FUZZ_ALL_SOURCES "Compile every library whole in the fuzz build" OFF)

function(kvr_fuzz_sources out)
  file(GLOB _fuzzers ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
  set(_todo ${_fuzzers})
  set(_seen "")
  set(_need "")
  set(_own "")
  set(_whole "")
  while(_todo)
    list(POP_FRONT _todo f)
    if(f IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${f})
    get_filename_component(_dir ${f} DIRECTORY)
    file(STRINGS ${f} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _inc "${line}")
      foreach(base ${_dir} ${CMAKE_SOURCE_DIR})
        if(EXISTS ${base}/${_inc})
          get_filename_component(_p ${base}/${_inc} ABSOLUTE)
          list(APPEND _todo ${_p})
          if(f IN_LIST _fuzzers AND _p MATCHES "\\.cpp$")
            list(APPEND _own ${_p})
          endif()
          break()
        endif()
      endforeach()
    endforeach()
    file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${_dir})
    if(_folder MATCHES "^tests(/|$)")
      continue()
    endif()
    set(_brings "")
    if(_folder IN_LIST KVR_FUZZ_WHOLE_FOLDERS)
      if(NOT _folder IN_LIST _whole)
        list(APPEND _whole ${_folder})
        file(GLOB _brings ${_dir}/*.cpp)
      endif()
    elseif(f MATCHES "\\.h$")
      get_filename_component(_stem ${f} NAME_WE)
      file(GLOB _brings ${_dir}/${_stem}*.cpp)
    endif()
    list(FILTER _brings EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND _todo ${_brings})
    list(APPEND _need ${_brings})
  endwhile()
  list(REMOVE_DUPLICATES _need)
  if(_own)
    list(REMOVE_ITEM _need ${_own})
  endif()
  set(${out} ${_need} PARENT_SCOPE)
endfunction()
