# Fails where a file of one layer includes a header of a layer it may not use.
#   cmake -DROOT=<src> -DLAYER=<folder> -DALLOWED=<a,b,...> [-DSTAMP=<file>] -P CheckLayers.cmake
# An include "x/..." names layer x; the layer's own folder is always allowed, and system and
# third-party headers (<...>) are not layers.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" allowed "${ALLOWED}")
list(APPEND allowed "${LAYER}")
file(GLOB_RECURSE files "${ROOT}/${LAYER}/*.h" "${ROOT}/${LAYER}/*.cpp")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*$" "\\1" used "${line}")
    if(NOT used IN_LIST allowed)
      file(RELATIVE_PATH shown "${ROOT}" "${file}")
      string(APPEND faults "\n  ${shown}: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  string(REPLACE "," ", " shownAllowed "${ALLOWED}")
  message(FATAL_ERROR "${LAYER}/ may include only its own headers and those of the layers it "
                      "links (${shownAllowed}):${faults}")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "")
endif()
