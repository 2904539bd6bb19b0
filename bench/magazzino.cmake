# The warehouse benchmark drives the warehouse window and measures its limits
# through SQLite's C API.
target_link_libraries(bench_magazzino PRIVATE quindaro_stock PkgConfig::SQLITE3)
