# bench_sarema drives the key-sequence drivers (models 3 and 19) through the facade.
target_link_libraries(bench_sarema PRIVATE quindaro_fiscal)
