# Shows that include_roots_check.cmake refuses: a folder breaking each of its
# rules once, beside includes it allows, must fail the check with every break
# named and nothing allowed named.
#
#   cmake -DCHECK=<include_roots_check.cmake> -DWORK=<scratch folder> -P include_roots_check_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
# A tree whose folders may not be included, and the folder to check.
file(MAKE_DIRECTORY ${WORK}/engine/framework ${WORK}/engine/player ${WORK}/engine/core)
file(WRITE ${WORK}/scanned/own.h "#pragma once\n")
file(WRITE ${WORK}/scanned/allowed.cpp
     "#include \"own.h\"\n#include <windows.h>\n#include \"runtime/movie.h\"\n#include \"shared/handles.h\"\n")
file(WRITE ${WORK}/scanned/refused.cpp
     "#include \"own.h\"\n"
     "#include \"framework/handles.h\"\n"
     "#  include <player/gdi_patch.h>\n"
     "#include \"../engine/core/stream.h\"\n"
     "#include \"tests/support/swf_writer.h\"\n"
     "#include \"missing.h\"\n"
     "#include HEADER_NAME\n")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSCAN_DIR=${WORK}/scanned -DALLOWED_ROOTS=runtime,shared
          -DFORBIDDEN_TREE=${WORK}/engine -DWHO=sample -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(out "${out}${err}")
# The message is wrapped at spaces; compare it on one line.
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")

set(failures)
if(result EQUAL 0)
  list(APPEND failures "the check passed")
endif()
foreach(expected
    "refused.cpp: \"framework/handles.h\" is below ${WORK}/engine/framework"
    "refused.cpp: <player/gdi_patch.h> is below ${WORK}/engine/player"
    "refused.cpp: \"../engine/core/stream.h\" climbs out of its folder"
    "refused.cpp: \"tests/support/swf_writer.h\" is not below one of the roots sample may use (runtime/, shared/)"
    "refused.cpp: \"missing.h\" is not a file of ${WORK}/scanned"
    "refused.cpp: an include that cannot be checked: #include HEADER_NAME")
  string(FIND "${flat}" "${expected}" at)
  if(at EQUAL -1)
    list(APPEND failures "not named: ${expected}")
  endif()
endforeach()
foreach(unexpected "allowed.cpp" "\"own.h\"")
  string(FIND "${flat}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    list(APPEND failures "named although allowed: ${unexpected}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " listed)
  message(FATAL_ERROR "include_roots_check.cmake did not refuse as it should:\n  ${listed}\nIts output:\n${out}")
endif()
message(STATUS "include_roots_check.cmake refused all six breaks and nothing else")
