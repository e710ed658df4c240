corvexa_bench(bench_job SOURCES job_bench.cpp)
corvexa_bench(bench_job_memory SOURCES job_memory_bench.cpp)
