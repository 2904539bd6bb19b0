# bench_macchi drives the Italiana Macchi driver through the facade.
target_link_libraries(bench_macchi PRIVATE quindaro_fiscal)
