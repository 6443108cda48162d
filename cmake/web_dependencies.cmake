# The web build's libraries (emcmake): the same imported targets as the desktop's, from
#   - ABISMO_WEB_PREFIXES: SDL2, Bullet, Recast/Detour, Ogg and Vorbis compiled for WebAssembly
#     by scripts/web_deps.sh (one install prefix each, outside the tree),
#   - Emscripten itself: OpenAL (-lopenal) and OpenGL ES 3.0 on WebGL2,
#   - the header-only libraries (GLM, JSON, stb, tinygltf) of the desktop's Debian packages,
#     reached through links in the build tree so the host's /usr/include never is on the path.
if(NOT ABISMO_WEB_PREFIXES)
  message(FATAL_ERROR "the web build needs -DABISMO_WEB_PREFIXES=<the prefixes scripts/web_deps.sh prints>")
endif()
# Emscripten's toolchain searches only its sysroot; the prefixes are roots of their own.
list(APPEND CMAKE_FIND_ROOT_PATH ${ABISMO_WEB_PREFIXES})

set(ABISMO_HOST_INCLUDE /usr/include CACHE PATH "where the header-only libraries' headers are")
set(_web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_web_include}/AL)
foreach(entry glm nlohmann tiny_gltf.h)
  if(NOT EXISTS ${ABISMO_HOST_INCLUDE}/${entry})
    message(FATAL_ERROR "${ABISMO_HOST_INCLUDE}/${entry} is missing (scripts/deps.sh installs it)")
  endif()
  file(CREATE_LINK ${ABISMO_HOST_INCLUDE}/${entry} ${_web_include}/${entry} SYMBOLIC)
endforeach()
# OpenAL Soft's headers, extensions included, over Emscripten's OpenAL, which implements the
# core API they declare: the loopback device compiles, and finds at run time that the browser's
# OpenAL has no loopback.
foreach(header al.h alc.h alext.h efx.h)
  file(CREATE_LINK ${ABISMO_HOST_INCLUDE}/AL/${header} ${_web_include}/AL/${header} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_web_include})
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm SYSTEM INTERFACE ${_web_include})
set(STB_INCLUDE_DIR ${ABISMO_HOST_INCLUDE}/stb)
set(TINYGLTF_INCLUDE_DIR ${_web_include})

find_path(SDL2_INCLUDE_DIR SDL2/SDL.h REQUIRED)
find_library(SDL2_LIBRARY SDL2 REQUIRED)
add_library(SDL2::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION ${SDL2_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES "${SDL2_INCLUDE_DIR};${SDL2_INCLUDE_DIR}/SDL2")

add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
target_include_directories(OpenAL::OpenAL SYSTEM INTERFACE ${_web_include})
target_link_options(OpenAL::OpenAL INTERFACE -lopenal)

add_library(GLES::GLES INTERFACE IMPORTED GLOBAL)
target_link_options(GLES::GLES INTERFACE -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# Imported static libraries found by name under the prefixes; `target` gets them all.
function(abismo_web_libraries target include)
  string(REPLACE "::" "_" var ${target})
  find_path(${var}_INCLUDE_DIR ${include} REQUIRED)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${${var}_INCLUDE_DIR})
  foreach(lib ${ARGN})
    find_library(${var}_${lib}_LIBRARY ${lib} REQUIRED)
    target_link_libraries(${target} INTERFACE ${${var}_${lib}_LIBRARY})
  endforeach()
endfunction()
abismo_web_libraries(Bullet::Bullet bullet/btBulletDynamicsCommon.h
                     BulletDynamics BulletCollision LinearMath)
get_target_property(_bullet_include Bullet::Bullet INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(Bullet::Bullet PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_bullet_include}/bullet)
foreach(lib Recast Detour DetourCrowd)
  abismo_web_libraries(RecastNavigation::${lib} recastnavigation/Recast.h ${lib})
  get_target_property(_recast_include RecastNavigation::${lib} INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(RecastNavigation::${lib} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_recast_include}/recastnavigation)
endforeach()
abismo_web_libraries(Vorbis::vorbisfile vorbis/vorbisfile.h vorbisfile vorbis ogg)
find_path(OGG_INCLUDE_DIR ogg/ogg.h REQUIRED)  # vorbis/codec.h includes it
target_include_directories(Vorbis::vorbisfile SYSTEM INTERFACE ${OGG_INCLUDE_DIR})

# CMake knows no whole-archive link for Emscripten; wasm-ld takes the GNU flags.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE
      "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()
