# cmake -DINPUT=<file> -DOUTPUT=<file.gz> -P Gzip.cmake
# gzip at its best, without the input's name and time stamp, so each build makes the same
# bytes (Debian asks this of compressed documentation).
execute_process(COMMAND gzip -9 --no-name --stdout "${INPUT}" OUTPUT_FILE "${OUTPUT}"
  RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip could not compress ${INPUT}")
endif()
