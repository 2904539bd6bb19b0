# bench_rch_printf drives the serial RCH PRINTF and Onda drivers through the facade.
target_link_libraries(bench_rch_printf PRIVATE quindaro_fiscal)
