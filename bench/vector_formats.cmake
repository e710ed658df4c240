corvexa_bench(bench_vector_formats SOURCES vector_formats_bench.cpp LIBS gui_support cli_core)
target_compile_definitions(bench_vector_formats PRIVATE CORVEXA_CLI="$<TARGET_FILE:corvexa-cli>")
add_dependencies(bench_vector_formats corvexa-cli)
