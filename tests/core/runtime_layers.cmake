# The stand-in runtime's components may include only the components below
# them: the movie, drawing, text, sound and video know neither the stage nor a script
# machine; the stage (display) knows no script machine; a script machine knows
# the stage; only the player puts a stage and a machine together.
# Run as: cmake -DRUNTIME=<standin/runtime> -P runtime_layers.cmake
cmake_policy(SET CMP0057 NEW)
if(NOT RUNTIME OR NOT IS_DIRECTORY "${RUNTIME}")
  message(FATAL_ERROR "runtime_layers: RUNTIME must name the runtime's folder")
endif()

# component: the components its files may include ("base" is the top folder's shared headers).
set(allowed_base base)
set(allowed_sound_info base sound_info)
set(allowed_amf base amf)  # AMF0 values and .sol files, for either script machine
set(allowed_movie base movie sound_info)
set(allowed_draw base movie draw)
set(allowed_host base movie draw text host)
set(allowed_text base movie text)
set(allowed_sound base movie sound sound_info)
set(allowed_video base movie video)
set(allowed_display base host movie draw text sound sound_info video display)
set(allowed_avm1 base host movie draw text sound sound_info video display amf avm1)
set(allowed_avm2 base host movie draw text sound sound_info video display amf avm2)
set(allowed_player base host movie draw text sound sound_info video display amf avm1 avm2 player)

# What component a runtime path ("runtime/display/stage.h", relative to standin/) belongs to.
function(component_of path out)
  if(path MATCHES "^runtime/sound/sound_info\\.h$")
    set(${out} sound_info PARENT_SCOPE)
  elseif(path MATCHES "^runtime/(host\\.h|host\\.cpp)$")
    set(${out} host PARENT_SCOPE)
  elseif(path MATCHES "^runtime/(player\\.h|player\\.cpp)$")
    set(${out} player PARENT_SCOPE)
  elseif(path MATCHES "^runtime/([a-z0-9_]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} base PARENT_SCOPE)
  endif()
endfunction()

get_filename_component(standin "${RUNTIME}/.." ABSOLUTE)
file(GLOB_RECURSE files RELATIVE "${standin}" "${RUNTIME}/*.h" "${RUNTIME}/*.cpp")
set(faults "")
foreach(file IN LISTS files)
  component_of("${file}" from)
  if(NOT DEFINED allowed_${from})
    string(APPEND faults "  ${file}: in no known component (\"${from}\"): add it to the table\n")
    continue()
  endif()
  file(STRINGS "${standin}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"runtime/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" target "${line}")
    component_of("${target}" to)
    if(NOT to IN_LIST allowed_${from})
      string(APPEND faults "  ${file} (${from}) includes ${target} (${to})\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "runtime_layers: includes that cross the components' order:\n${faults}")
endif()
list(LENGTH files count)
message(STATUS "runtime_layers: ${count} files keep to their components")
