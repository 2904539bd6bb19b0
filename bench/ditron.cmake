# bench_ditron drives the event-driven Ditron driver through the facade.
target_link_libraries(bench_ditron PRIVATE quindaro_fiscal)
