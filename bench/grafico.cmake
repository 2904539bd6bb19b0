# The chart benchmark runs the statistics window of the cash folder.
target_link_libraries(bench_grafico PRIVATE quindaro_cash PkgConfig::SQLITE3)
