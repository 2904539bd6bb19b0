# bench_rch_tasti drives the key-code register of model 18 through the facade,
# against the fake register's core on a pseudo-terminal.
target_link_libraries(bench_rch_tasti PRIVATE quindaro_fiscal quindaro_fake_rchtasti)
