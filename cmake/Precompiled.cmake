# Precompiled headers. A batch (or a one-file program) spends a good part of
# its compile time on the headers of Qt, googletest and the standard
# library, the same in every target. Each group of targets that compile with
# the same flags shares one precompiled header, made once by a small target
# of its own: kvr_pch_host() makes that target, kvr_use_pch() has a target
# use its header. A precompiled header holds only for the flags it was made
# with; a target whose flags differ gets a -Winvalid-pch warning and reads
# the headers itself, so give it no host then.
option(KVR_PCH "Precompile the Qt, googletest and standard library headers" ON)

set(KVR_PCH_STD <algorithm> <array> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <optional> <set> <sstream> <string> <vector>)
set(KVR_PCH_QT <QApplication> <QKeyEvent> <QPainter> <QPixmap> <QPointer> <QString> <QTimer> <QWidget>)

# kvr_pch_host(NAME HEADERS h... LINK lib... [OPTIONS opt...]): NAME compiles
# as a target linking LINK with OPTIONS does, and precompiles HEADERS.
function(kvr_pch_host name)
  if(NOT KVR_PCH)
    return()
  endif()
  cmake_parse_arguments(P "" "" "HEADERS;LINK;OPTIONS" ${ARGN})
  set(_src ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
  if(NOT EXISTS ${_src})
    file(WRITE ${_src} "// The precompiled header's own target: nothing to compile.\n")
  endif()
  add_library(${name} OBJECT ${_src})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${P_LINK})
  target_compile_options(${name} PRIVATE ${P_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# kvr_use_pch(TARGET HOST): TARGET uses HOST's precompiled header (when HOST
# was made).
function(kvr_use_pch target host)
  if(KVR_PCH AND TARGET ${host})
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()
