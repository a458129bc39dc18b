# The soak program's command line: --help, and unknown options and bad values
# refused with exit 2 and one line on stderr before any game is played.
#   cmake -DSOAK=path/to/soak -DWORK=DIR -P check_soak_options.cmake
cmake_policy(SET CMP0007 NEW)  # keep the empty value of "--save,"
set(failures "")
# Each case: expected exit status | what stderr holds (a part) | arguments (;-separated, "," between them).
set(cases
  "0||--help"
  "2|unknown option '--seed'|--seed,5"
  "2|unknown option '-g'|-g,1"
  "2|unknown option 'games'|games"
  "2|option --games needs a value|--games"
  "2|--games wants 1..100000000, not 'x'|--games,x"
  "2|--games wants 1..100000000, not '0'|--games,0"
  "2|--keys wants 1..100000000, not '-5'|--keys,-5"
  "2|--first-seed wants 0..4294967295, not '4294967296'|--first-seed,4294967296"
  "2|option --save needs a value|--save,"
  "0||--games,1,--keys,5,--first-seed,3")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 status)
  list(GET parts 1 said)
  list(GET parts 2 argText)
  string(REPLACE "," ";" args "${argText}")
  execute_process(COMMAND ${SOAK} ${args} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY ${WORK})
  if(NOT result STREQUAL status)
    string(APPEND failures "soak ${argText}: exit ${result}, not ${status} (${err})\n")
  endif()
  if(status EQUAL 2)
    string(REGEX MATCHALL "\n" lines "${err}")
    list(LENGTH lines count)
    string(FIND "${err}" "soak: ${said}" at)
    if(NOT count EQUAL 1 OR at LESS 0 OR NOT out STREQUAL "")
      string(APPEND failures "soak ${argText}: stderr '${err}', stdout '${out}'\n")
    endif()
  elseif(argText STREQUAL "--help")
    string(FIND "${out}" "Usage: soak [--first-seed S] [--games N] [--keys K] [--save DIR]" at)
    if(NOT at EQUAL 0)
      string(APPEND failures "soak --help: '${out}'\n")
    endif()
  else()
    string(FIND "${out}" "1 games from seed 3: 0 failed" at)
    if(at LESS 0)
      string(APPEND failures "soak ${argText}: '${out}'\n")
    endif()
  endif()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
