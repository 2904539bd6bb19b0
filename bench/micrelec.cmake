# bench_micrelec drives the Micrelec Edipos driver through the facade against
# the fake printer's protocol core.
target_link_libraries(bench_micrelec PRIVATE quindaro_fiscal quindaro_fake_micrelec)
