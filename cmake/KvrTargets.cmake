# Each subsystem folder is one static library of every .cpp in it but main.cpp
# (the entry of the folder's program, if it has one). A folder with no source
# yet makes no library, so the tree builds while subsystems are still missing.
function(kvr_library name folder)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _src)
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set(_deps "")
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR dep MATCHES "::" OR dep STREQUAL "util")
      list(APPEND _deps ${dep})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${_deps})
  set_property(GLOBAL APPEND PROPERTY KVR_ALL_LIBS ${name})
endfunction()

function(kvr_program name main)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${main})
    return()
  endif()
  set(_deps "")
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep})
      list(APPEND _deps ${dep})
    endif()
  endforeach()
  add_executable(${name} ${CMAKE_SOURCE_DIR}/${main})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${_deps})
  set_property(GLOBAL APPEND PROPERTY KVR_ALL_PROGRAMS ${name})
endfunction()

# A folder of pages above the main window and the shell: one library, one
# line in the build. Its RegistroPagine.cpp (any file of the folder will do)
# defines void RegistraPagine_<folder, "/" as "_">(mainwindow::OpzioniMDIFrm&),
# which the programs call when they build the main window. Further arguments
# name the other page folders the folder uses, each given as its folder and
# linked as kvr_<folder, "/" as "_">; they must come earlier in the build.
function(kvr_pages folder)
  string(REPLACE "/" "_" id ${folder})
  set(_uses "")
  foreach(other IN LISTS ARGN)
    string(REPLACE "/" "_" _o ${other})
    # A folder used must be built already: so page libraries never use each
    # other in a circle (which static linking would only hide).
    file(GLOB _other_src ${CMAKE_SOURCE_DIR}/${other}/*.cpp)
    if(_other_src AND NOT TARGET kvr_${_o})
      message(FATAL_ERROR "${folder} uses ${other}, whose line must come earlier")
    endif()
    list(APPEND _uses kvr_${_o})
  endforeach()
  kvr_library(kvr_${id} ${folder} ${_uses} kvr_shell kvr_mainwindow kvr_gui kvr_ecu kvr_core kvr_platform)
  if(TARGET kvr_${id})
    set_property(GLOBAL APPEND PROPERTY KVR_PAGE_FOLDERS ${id})
  endif()
endfunction()

# The one function that calls every page library's registration, compiled
# into `target` (the application library), which links them all.
function(kvr_page_registry target)
  get_property(_ids GLOBAL PROPERTY KVR_PAGE_FOLDERS)
  set(KVR_PAGE_DECLARATIONS "")
  set(KVR_PAGE_CALLS "")
  foreach(id IN LISTS _ids)
    string(APPEND KVR_PAGE_DECLARATIONS "void RegistraPagine_${id}(mainwindow::OpzioniMDIFrm& o);\n")
    string(APPEND KVR_PAGE_CALLS "  RegistraPagine_${id}(o);\n")
    target_link_libraries(${target} PUBLIC kvr_${id})
  endforeach()
  set(_out ${CMAKE_BINARY_DIR}/generated/RegistroModuli.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/PageRegistry.cpp.in ${_out} @ONLY)
  target_sources(${target} PRIVATE ${_out})
endfunction()
