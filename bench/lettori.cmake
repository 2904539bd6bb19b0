# bench_lettori loads supplier lists through the readers of the grid-output folder.
target_link_libraries(bench_lettori PRIVATE quindaro_lists QuaZip::QuaZip)
