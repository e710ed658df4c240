corvexa_bench(bench_bitmap SOURCES bitmap_bench.cpp)
