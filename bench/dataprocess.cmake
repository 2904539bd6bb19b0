# bench_dataprocess drives the Dataprocess driver through the facade.
target_link_libraries(bench_dataprocess PRIVATE quindaro_fiscal)
