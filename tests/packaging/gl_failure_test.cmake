# A screen whose GL context cannot be made ends the game with the reason and a non-zero exit,
# never in a quiet headless run. Here SDL's offscreen driver (a screen for a screenshot) finds no
# EGL library to make its context with.
# cmake -DGAME=<abismo> -DWORK=<scratch folder> -P gl_failure_test.cmake
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so
                        ${GAME} --screenshot ${WORK}/never.png --frames 3
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the game exited 0 without GL:\n${out}\n${err}")
endif()
if(err MATCHES "running headless" OR NOT err MATCHES "abismo: .*offscreen: no window")
  message(FATAL_ERROR "the reason is not given, or the game ran headless:\n${err}")
endif()
if(EXISTS ${WORK}/never.png)
  message(FATAL_ERROR "a picture was written without GL")
endif()
message(STATUS "exit ${rc}: ${err}")
