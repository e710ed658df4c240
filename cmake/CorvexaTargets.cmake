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

# Appends the sources a folder lists (relative to that folder) to a list variable.
# Each folder keeps its own sources.cmake so that files are listed explicitly.
macro(corvexa_collect_sources out_var folder)
  set(CORVEXA_SOURCES)
  include(${CMAKE_CURRENT_SOURCE_DIR}/${folder}/sources.cmake)
  foreach(src IN LISTS CORVEXA_SOURCES)
    list(APPEND ${out_var} ${folder}/${src})
  endforeach()
endmacro()
