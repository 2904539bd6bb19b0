# bench_sfera drives the SFERA key-code driver through the facade.
target_link_libraries(bench_sfera PRIVATE quindaro_fiscal)
