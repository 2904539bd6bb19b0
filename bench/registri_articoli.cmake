# The article register's benchmark drives its windows.
target_link_libraries(bench_registri_articoli PRIVATE quindaro_registers Qt6::Test)
