# bench_sweda drives the SWEDA driver through the facade.
target_link_libraries(bench_sweda PRIVATE quindaro_fiscal)
