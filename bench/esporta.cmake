# The grid export benchmark writes through the workbook writer of the lists.
target_link_libraries(bench_esporta PRIVATE quindaro_lists)
