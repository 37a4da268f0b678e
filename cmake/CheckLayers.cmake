# Include boundaries between the source folders, checked by ctest (cmake -P).
#
#   platform/   includes nothing of the game (no game folder, no boot/)
#   core/       includes no other game folder and no boot/
#   game folders include nothing of boot/, the composition root above them
#
# Variables:
#   SOURCE_DIR  the tree to check
#   GAME_DIRS   the game folders, ;-separated (core first or anywhere)
#   ALLOWED     optional "file|folder" pairs, ;-separated, that are let through for now; a pair
#               that no longer occurs fails the check, so the list only shrinks

if(NOT SOURCE_DIR OR NOT GAME_DIRS)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR and GAME_DIRS are required")
endif()
string(REPLACE "," ";" GAME_DIRS "${GAME_DIRS}")
string(REPLACE "," ";" ALLOWED "${ALLOWED}")

set(violations "")
set(used_allowed "")
set(checked 0)

# Reports every include of FILE whose first path component is in FORBIDDEN.
function(check_file file forbidden)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" target "${line}")
    string(REGEX REPLACE "^([^/]+)/.*$" "\\1" top "${target}")
    if(top STREQUAL target)
      continue()  # no folder: a system or same-folder header
    endif()
    list(FIND forbidden "${top}" hit)
    if(hit EQUAL -1)
      continue()
    endif()
    list(FIND ALLOWED "${rel}|${top}" allowed)
    if(NOT allowed EQUAL -1)
      list(APPEND used_allowed "${rel}|${top}")
    else()
      list(APPEND violations "${rel} includes \"${target}\"")
    endif()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
  set(used_allowed "${used_allowed}" PARENT_SCOPE)
endfunction()

function(check_folder folder forbidden)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.cpp")
  list(SORT files)
  foreach(file IN LISTS files)
    check_file("${file}" "${forbidden}")
    math(EXPR checked "${checked} + 1")
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
  set(used_allowed "${used_allowed}" PARENT_SCOPE)
  set(checked "${checked}" PARENT_SCOPE)
endfunction()

set(everything_above ${GAME_DIRS} boot app)
check_folder(platform "${everything_above}")

set(above_core ${GAME_DIRS} boot)
list(REMOVE_ITEM above_core core)
check_folder(core "${above_core}")

foreach(dir IN LISTS GAME_DIRS)
  if(NOT dir STREQUAL "core")
    check_folder(${dir} "boot")
  endif()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "CheckLayers: no source file found under ${SOURCE_DIR}")
endif()

set(stale "")
foreach(pair IN LISTS ALLOWED)
  list(FIND used_allowed "${pair}" found)
  if(found EQUAL -1)
    list(APPEND stale "${pair}")
  endif()
endforeach()

# One line per finding, unformatted, so a reader (or a test) sees them exactly.
foreach(line IN LISTS violations)
  message(NOTICE "layers: ${line}")
endforeach()
foreach(pair IN LISTS stale)
  message(NOTICE "layers: allowed but no longer there, remove it from the list: ${pair}")
endforeach()
if(violations OR stale)
  list(LENGTH violations count)
  message(FATAL_ERROR "CheckLayers: ${count} includes across a layer boundary")
endif()
message(STATUS "CheckLayers: ${checked} files, no include across a layer boundary")
