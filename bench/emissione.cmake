# The issue benchmark drives the document window with the simulated printer.
target_link_libraries(bench_emissione PRIVATE quindaro_documents Qt6::Test)
