# The installed program: cmake --install into a temporary prefix, then run from there.
add_test(NAME InstallIntoPrefix
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh ${CMAKE_BINARY_DIR} ${CORVEXA_FIXTURES})
set_tests_properties(InstallIntoPrefix PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
