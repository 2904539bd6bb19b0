# The cash-book benchmark runs the cash book window of the cash folder.
target_link_libraries(bench_cassa PRIVATE quindaro_cash PkgConfig::SQLITE3)
