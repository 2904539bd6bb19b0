# bench_olivetti drives the ELA 1.6 and ELA GES drivers through the facade
# against the fake Olivetti printer.
target_link_libraries(bench_olivetti PRIVATE quindaro_fiscal quindaro_fake_olivetti)
