# The libraries the engine builds on, each as one imported target: its own CMake package where it
# ships one, pkg-config (or a plain header and library search) where it does not. Ports and
# cross builds (a toolchain's sysroot, a web build's own ports) bring their packages the same way.
#   SDL2::SDL2                       window, input, GL context, the file layer's RWops
#   OpenAL::OpenAL                   3D sound
#   Bullet::Bullet                   physics
#   RecastNavigation::Recast/Detour/DetourCrowd   the navmesh and its queries
#   Vorbis::vorbisfile               the audio clips' Ogg Vorbis decoder
#   GLES::GLES                       OpenGL ES 3.0
if(EMSCRIPTEN)
  include(cmake/web_dependencies.cmake)
  return()
endif()
find_package(PkgConfig QUIET)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)

# Makes `alias` stand for a pkg-config module when the library's own package is not there.
function(abismo_pkg_config alias)
  if(TARGET ${alias})
    return()
  endif()
  if(NOT PKG_CONFIG_FOUND)
    message(FATAL_ERROR "${alias}: neither its CMake package nor pkg-config is there")
  endif()
  string(MAKE_C_IDENTIFIER ${alias} prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
  add_library(${alias} ALIAS PkgConfig::${prefix})
endfunction()

find_package(SDL2 CONFIG QUIET)
abismo_pkg_config(SDL2::SDL2 sdl2)

find_package(OpenAL QUIET)  # CMake's FindOpenAL (or OpenAL Soft's own package) gives the target
abismo_pkg_config(OpenAL::OpenAL openal)

# Bullet's package sets variables only; the target is made from them.
find_package(Bullet CONFIG QUIET)
if(BULLET_FOUND AND NOT TARGET Bullet::Bullet)
  set(_bullet_libraries)
  foreach(lib BulletDynamics BulletCollision LinearMath)
    find_library(BULLET_${lib}_LIBRARY ${lib} HINTS ${BULLET_ROOT_DIR}/${BULLET_LIBRARY_DIRS}
                 REQUIRED)
    list(APPEND _bullet_libraries ${BULLET_${lib}_LIBRARY})
  endforeach()
  add_library(Bullet::Bullet INTERFACE IMPORTED GLOBAL)
  target_include_directories(Bullet::Bullet INTERFACE ${BULLET_ROOT_DIR}/${BULLET_INCLUDE_DIR})
  target_link_libraries(Bullet::Bullet INTERFACE ${_bullet_libraries})
  target_compile_definitions(Bullet::Bullet INTERFACE ${BULLET_DEFINITIONS})
endif()
abismo_pkg_config(Bullet::Bullet bullet)

# Recast/Detour ship a CMake package upstream (recastnavigation-config.cmake); the Debian package
# has neither that nor a pkg-config file, so the headers and libraries are looked up by name.
find_package(recastnavigation CONFIG QUIET)
if(NOT TARGET RecastNavigation::Recast)
  find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
  foreach(lib Recast Detour DetourCrowd)
    find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
    add_library(RecastNavigation::${lib} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(RecastNavigation::${lib} PROPERTIES
      IMPORTED_LOCATION ${RECAST_${lib}_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
  endforeach()
endif()

find_package(Vorbis CONFIG QUIET)
abismo_pkg_config(Vorbis::vorbisfile vorbisfile vorbis)

abismo_pkg_config(GLES::GLES glesv2)

# The stb single-file libraries are headers only here (Debian's libstb-dev); their
# implementations are compiled once in the engine (platform/render/stb_implementation.c).
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
