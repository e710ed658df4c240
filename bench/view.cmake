if(TARGET corvexa_ui)
  corvexa_bench(bench_view SOURCES view_bench.cpp LIBS corvexa_ui)
  corvexa_bench(bench_view_tools SOURCES view_tools_bench.cpp LIBS corvexa_ui)
endif()
