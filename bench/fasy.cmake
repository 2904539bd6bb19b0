# bench_fasy drives the Fasy driver through the facade.
target_link_libraries(bench_fasy PRIVATE quindaro_fiscal)
