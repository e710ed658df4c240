# The shipped translations (data/lang/*.txt) are compiled into the engine, so that the
# program and the command line write them wherever a language file is missing.
file(GLOB CORVEXA_LANG_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/lang/*.txt)
list(SORT CORVEXA_LANG_FILES)
set(CORVEXA_LANG_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/shipped_translations_data.cpp)
add_custom_command(
  OUTPUT ${CORVEXA_LANG_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DOUT=${CORVEXA_LANG_SOURCE} "-DFILES=${CORVEXA_LANG_FILES}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/text/embed_files.cmake
  DEPENDS ${CORVEXA_LANG_FILES} ${CMAKE_CURRENT_SOURCE_DIR}/text/embed_files.cmake
  COMMENT "Compiling the shipped translations in"
  VERBATIM)
target_sources(engine PRIVATE ${CORVEXA_LANG_SOURCE})
