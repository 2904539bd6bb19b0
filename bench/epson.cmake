# bench_epson drives the Epson FP driver through the facade.
target_link_libraries(bench_epson PRIVATE quindaro_fiscal)
