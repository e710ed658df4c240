# Shared settings for the project's own targets.

# Warnings on, per target.
function(corvexa_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # GCC 12 reports overlapping copies inside std::string's own concatenation in
  # optimised builds (a known false alarm of that release).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# Fails the configure, naming the file, when a file the build lists does not exist;
# a renamed or lost file is an error, never a feature silently left out.
function(corvexa_require_file path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "The build lists ${path}${ARGN}, which does not exist.")
  endif()
endfunction()

# Includes a CMake file the build lists (a folder's sources.cmake, libraries.cmake,
# tests.cmake): a missing one fails the configure.
macro(corvexa_include path)
  corvexa_require_file(${path})
  include(${path})
endmacro()

# Appends the sources a folder lists in its sources.cmake (relative to that folder,
# CORVEXA_SOURCES) to a list variable. Each folder keeps its own sources.cmake so that
# files are listed explicitly; a missing list or a listed file that does not exist
# fails the configure with its name.
function(corvexa_collect_sources out_var folder)
  set(list_file ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/sources.cmake)
  set(CORVEXA_SOURCES)
  corvexa_include(${list_file})
  set(collected ${${out_var}})
  foreach(src IN LISTS CORVEXA_SOURCES)
    corvexa_require_file(${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${src} " (in ${list_file})")
    list(APPEND collected ${folder}/${src})
  endforeach()
  set(${out_var} ${collected} PARENT_SCOPE)
endfunction()
