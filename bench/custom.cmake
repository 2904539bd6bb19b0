# bench_custom drives the serial Custom RT driver through the facade.
target_link_libraries(bench_custom PRIVATE quindaro_fiscal)
