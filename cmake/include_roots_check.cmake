# Fails when a source of one folder includes a header from outside the roots
# it may use; run by the build (cmake -P), so a stray include stops it.
#
#   cmake -DSCAN_DIR=<folder> -DALLOWED_ROOTS=<root>,<root> -DFORBIDDEN_TREE=<folder>
#         [-DWHO=<what the folder is>] [-DHINT=<what to do instead>] [-DSTAMP=<file>]
#         -P include_roots_check.cmake
#
# Every #include in SCAN_DIR/*.cpp, *.h and *.c must be
#   "name.h"          a file of SCAN_DIR itself, or
#   "root/..."        below one of ALLOWED_ROOTS, or
#   <...>             a system header: not below a folder of FORBIDDEN_TREE,
# and never climb with "..". On success STAMP is written for the build's
# bookkeeping.
cmake_minimum_required(VERSION 3.25)

foreach(var SCAN_DIR ALLOWED_ROOTS FORBIDDEN_TREE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "include_roots_check: ${var} is not set")
  endif()
endforeach()
if(NOT DEFINED WHO)
  set(WHO "${SCAN_DIR}")
endif()
string(REPLACE "," ";" allowed "${ALLOWED_ROOTS}")
list(TRANSFORM allowed APPEND "/" OUTPUT_VARIABLE allowed_shown)
list(JOIN allowed_shown ", " allowed_shown)

# The first folders of the forbidden tree name what may not be included,
# quoted or in angle brackets.
file(GLOB forbidden_entries LIST_DIRECTORIES true RELATIVE ${FORBIDDEN_TREE} ${FORBIDDEN_TREE}/*)
set(forbidden)
foreach(entry ${forbidden_entries})
  if(IS_DIRECTORY ${FORBIDDEN_TREE}/${entry})
    list(APPEND forbidden ${entry})
  endif()
endforeach()

file(GLOB sources RELATIVE ${SCAN_DIR} ${SCAN_DIR}/*.cpp ${SCAN_DIR}/*.h ${SCAN_DIR}/*.c)
if(NOT sources)
  message(FATAL_ERROR "include_roots_check: no sources in ${SCAN_DIR}")
endif()

set(problems)
foreach(source ${sources})
  file(STRINGS ${SCAN_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
      list(APPEND problems "${source}: an include that cannot be checked: ${line}")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    string(REGEX MATCH "^[^/]*" first "${path}")
    if(quote STREQUAL "<")
      set(shown "<${path}>")
    else()
      set(shown "\"${path}\"")
    endif()

    if(path MATCHES "(^|/)\\.\\.(/|$)")
      list(APPEND problems "${source}: ${shown} climbs out of its folder")
    elseif(first IN_LIST forbidden AND NOT first IN_LIST allowed)
      list(APPEND problems "${source}: ${shown} is below ${FORBIDDEN_TREE}/${first}")
    elseif(quote STREQUAL "\"")
      if(path MATCHES "/")
        if(NOT first IN_LIST allowed)
          list(APPEND problems "${source}: ${shown} is not below one of the roots ${WHO} may use (${allowed_shown})")
        endif()
      elseif(NOT EXISTS ${SCAN_DIR}/${path})
        list(APPEND problems "${source}: ${shown} is not a file of ${SCAN_DIR}")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR
    "${WHO} may include only its own files, system headers and headers below ${allowed_shown}; "
    "these includes reach elsewhere:\n  ${listed}\n${HINT}")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
