# Runs the schema scripts on a new file; any SQL error fails the build.
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(REMOVE "${OUT}.tmp")
foreach(s ${SCRIPTS})
  execute_process(COMMAND "${SQLITE3}" -bail "${OUT}.tmp" INPUT_FILE "${s}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE "${OUT}.tmp")
    message(FATAL_ERROR "template database: ${s}: ${err}")
  endif()
endforeach()
file(RENAME "${OUT}.tmp" "${OUT}")
