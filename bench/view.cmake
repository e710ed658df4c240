if(TARGET corvexa_ui)
  corvexa_bench(bench_view SOURCES view_bench.cpp LIBS corvexa_ui)
endif()
