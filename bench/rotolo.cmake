# bench_rotolo times the simulated printer roll of the fiscal folder.
target_link_libraries(bench_rotolo PRIVATE quindaro_fiscal)
