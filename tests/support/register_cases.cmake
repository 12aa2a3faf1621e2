# Read by CTest when it starts, for one test program (`program`, its entry
# `name`, the folder `results` its run fills): gives each of the program's
# cases an entry that reads the case's result from that run.
# The list of cases is made again only when the program has changed.
set(list_file "${results}.cases.cmake")
if(NOT EXISTS "${program}")
  add_test([==[${name}.NOT_BUILT]==] [==[${program}]==])
  return()
endif()
if(NOT EXISTS "${list_file}" OR "${program}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${program}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    # Listing again as an entry shows why it failed.
    add_test([==[${name}.listing]==] [==[${program}]==] --gtest_list_tests)
    return()
  endif()
  # "Suite." lines, each followed by its "  Case" lines; a parameterised
  # one carries a comment ("  # GetParam() = ...").
  string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(entries "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  (.+)$")
      set(case "${suite}${CMAKE_MATCH_1}")
      if(case MATCHES "(^|[./])DISABLED_")
        continue()
      endif()
      string(REPLACE "/" "@" file "${case}")
      # The case's output, which ends with its result; no output (the
      # program ended before the case) matches neither and fails.
      string(APPEND entries
             "add_test([==[${name}.${case}]==] cat [==[${results}/${file}.log]==])\n"
             "set_tests_properties([==[${name}.${case}]==] PROPERTIES FIXTURES_REQUIRED ${name}"
             " PASS_REGULAR_EXPRESSION [==[\\[       OK \\] ]==] SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\] ]==])\n")
    elseif(line MATCHES "^([^ ].*)$")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${list_file}" "${entries}")
endif()
include("${list_file}")
