# ABISMO_SANITIZE: AddressSanitizer (leak check included) and UndefinedBehaviorSanitizer in every
# target, for g++ and clang alike. Any undefined behaviour stops the run, as a memory fault does.
set(ABISMO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
add_compile_options(${ABISMO_SANITIZER_FLAGS})
# The dlclose of sanitizer_defaults.cpp must be the one SDL, glvnd and Mesa call.
add_link_options(${ABISMO_SANITIZER_FLAGS} -Wl,--export-dynamic-symbol=dlclose)

# Every executable carries sanitizer_defaults.cpp (leak check, the suppressions file, UBSan's
# stacks, Mesa's driver kept mapped), so a sanitized binary run by hand reports as it does under
# CTest. Deferred to the end of the top-level directory, when every target exists.
function(abismo_add_sanitizer_defaults dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/sanitizers/sanitizer_defaults.cpp)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    abismo_add_sanitizer_defaults(${subdir})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL abismo_add_sanitizer_defaults
               ${CMAKE_SOURCE_DIR})
