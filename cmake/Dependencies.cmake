# Every dependency is a Debian package installed by scripts/deps; nothing is vendored.
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(glm REQUIRED)
# spdlog finds the fmt it was built with itself (libfmt-dev stays in scripts/deps for it).
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(Bullet REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)

# One interface target for the libraries without a CMake package of their own.
add_library(torvex_deps INTERFACE)
add_library(torvex::deps ALIAS torvex_deps)
target_include_directories(torvex_deps SYSTEM INTERFACE
  ${RECAST_INCLUDE_DIR} ${BULLET_ROOT_DIR}/${BULLET_INCLUDE_DIR})
target_link_directories(torvex_deps INTERFACE ${BULLET_ROOT_DIR}/${BULLET_LIBRARY_DIRS})
target_link_libraries(torvex_deps INTERFACE
  ${RECAST_LIBRARY} ${DETOUR_LIBRARY} ${DETOUR_CROWD_LIBRARY}
  BulletCollision LinearMath
  PkgConfig::SQLITE3)
