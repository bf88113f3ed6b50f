# Configures and builds the fuzz targets with clang (run by the fuzz_build test
# and by `make fuzz`): cmake -DSRC=<tests/fuzz> -DBIN=<build/fuzz> -DCXX=clang++ -P build-fuzz.cmake
if(NOT CXX)
  message(FATAL_ERROR "clang++ is missing: scripts/install-deps.sh --test installs it")
endif()
if(NOT DEFINED JOBS)
  set(JOBS 3)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SRC} -B ${BIN} -DCMAKE_CXX_COMPILER=${CXX}
                        -DCMAKE_BUILD_TYPE=RelWithDebInfo
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BIN} -j ${JOBS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the fuzz targets failed")
endif()
