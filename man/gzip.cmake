# cmake -DGZIP=... -DIN=page -DOUT=page.gz -P gzip.cmake: compresses IN into
# OUT, which appears only whole (a failed run leaves no OUT behind).
execute_process(COMMAND ${GZIP} -9n -c ${IN} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "gzip ${IN}: ${status}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
