# Shared build helpers.

set(VORLANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Sanitizer flags for the native test and fuzz variants (clang or gcc).
set(VORLANE_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

option(VORLANE_FUZZ "Build libFuzzer targets (needs clang)" ON)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VORLANE_FUZZ OFF)
endif()

# vorlane_sources(<var> <dir>...): every .cpp below the given folders.
function(vorlane_sources var)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

if(WIN32)
  # Tests of the Windows tree run under Wine through this wrapper, which
  # points Wine at the build tree's own prefix and virtual display.
  set(VORLANE_WINE_RUN ${CMAKE_SOURCE_DIR}/tests/support/wine-run)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLANE_WINE_RUN})
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  # Every function and datum in a section of its own, so that the linker can
  # drop what a shipped image does not use (see vorlane_release_image).
  add_compile_options(-ffunction-sections -fdata-sections)
endif()

# Images that ship (the engine that is packed, the packer, the stand-in control)
# are written stripped; their debug information goes into <image>.debug beside
# them, which the image names by a debug link, so a crash can still be read.
# Section garbage collection drops what nothing refers to.
function(vorlane_release_image target)
  if(NOT WIN32)
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  find_program(VORLANE_OBJCOPY NAMES ${CMAKE_OBJCOPY} i686-w64-mingw32-objcopy REQUIRED)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VORLANE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${VORLANE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()

# vorlane_include_links(TARGET SCOPE NAME=FOLDER...): gives TARGET an include
# root that holds only the named links, so each prefix it includes by
# ("support/…", "runtime/…") means one folder, whatever else lies beside it.
function(vorlane_include_links target scope)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include_links/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(pair ${ARGN})
    string(FIND ${pair} "=" split)
    string(SUBSTRING ${pair} 0 ${split} name)
    math(EXPR start "${split} + 1")
    string(SUBSTRING ${pair} ${start} -1 folder)
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
