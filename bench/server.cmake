# The server benchmark stores documents through the issue's store, speaks
# libpq for its limit, and starts a throw-away server with the script of
# this source tree when the run names none.
target_link_libraries(bench_server PRIVATE quindaro_documents PkgConfig::LIBPQ)
target_compile_definitions(bench_server PRIVATE QUINDARO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
