# The game installed (cmake --install) into a fresh prefix, then run from another folder: the
# installed executable, a copy moved to a folder of its own with its assets beside it, and a copy
# with no assets anywhere, which must say where it looked and fail.
# cmake -DBUILD_DIR=<build> -DWORK=<scratch folder> -P install_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()
foreach(file bin/abismo share/abismo/assets/scenes/build.json
             share/abismo/assets/fonts/DejaVuSans.ttf share/abismo/assets/fonts/DejaVuSans-LICENSE.txt
             share/applications/abismo.desktop share/icons/hicolor/256x256/apps/abismo.png)
  if(NOT EXISTS ${WORK}/prefix/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${WORK}/prefix/share/abismo/assets/scenes/test)
  message(FATAL_ERROR "the tests' scenes were installed")
endif()

function(run_game exe expected_rc)
  execute_process(COMMAND ${exe} --headless --frames 5 WORKING_DIRECTORY ${WORK}/elsewhere
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "${exe}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
  set(stderr_text "${err}" PARENT_SCOPE)
endfunction()

run_game(${WORK}/prefix/bin/abismo 0)

file(COPY ${WORK}/prefix/bin/abismo ${WORK}/prefix/share/abismo/assets DESTINATION ${WORK}/moved)
run_game(${WORK}/moved/abismo 0)

file(COPY ${WORK}/prefix/bin/abismo DESTINATION ${WORK}/bare)
run_game(${WORK}/bare/abismo 2)
if(NOT stderr_text MATCHES "abismo: ${WORK}/bare/assets: no such assets folder")
  message(FATAL_ERROR "no assets: the message does not say where it looked:\n${stderr_text}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "installed, moved and bare executables behave")
