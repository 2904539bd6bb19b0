# The customer search benchmark opens the search window of the registers.
target_link_libraries(bench_registri_clienti PRIVATE quindaro_registers Qt6::Test)
