# The build itself: a listed file that is missing fails the configure with its name.
add_test(NAME ConfigureNamesMissingFile
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/build/missing_source_test.sh ${CMAKE_SOURCE_DIR})
# The engine and the link share only the layout headers.
add_test(NAME LayersShareOnlyTheLayout
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/build/layer_includes_test.sh ${CMAKE_SOURCE_DIR})
# The machine link needs nothing of the program at load time.
add_test(NAME LinkLibraryNeedsOnlyTheRuntime
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/build/link_symbols_test.sh $<TARGET_FILE:dravikon>)
# Numbers are read and written the same in every locale.
add_test(NAME NumbersIgnoreTheLocale
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/build/number_calls_test.sh ${CMAKE_SOURCE_DIR})
# Text calls name their segment and entry.
add_test(NAME TextsCalledByName
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/build/text_calls_test.sh ${CMAKE_SOURCE_DIR})
