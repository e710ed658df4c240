corvexa_bench(bench_link SOURCES link_bench.cpp LIBS dravikon_core)
