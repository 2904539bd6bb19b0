# The grid print benchmark runs the print window of the lists folder and its
# preview from the library.
target_link_libraries(bench_grid_stampa PRIVATE quindaro_lists Pagora quindaro_pagine)
