# Runs one libFuzzer target for SECONDS on a copy of its seed corpus; any
# crash, leak or sanitizer report fails the test.
file(MAKE_DIRECTORY ${CORPUS})
if(EXISTS ${SEEDS})
  file(COPY ${SEEDS}/ DESTINATION ${CORPUS})
endif()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10
          -max_len=65536 -print_final_stats=1 ${CORPUS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed with ${rc}")
endif()
