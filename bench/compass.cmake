# bench_compass drives the Compass driver through the facade.
target_link_libraries(bench_compass PRIVATE quindaro_fiscal)
