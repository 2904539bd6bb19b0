# bench_polled drives the two polled "*S" drivers through the facade.
target_link_libraries(bench_polled PRIVATE quindaro_fiscal)
