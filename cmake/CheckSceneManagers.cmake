# Test files that add a match scene's manager by hand instead of building the scene through
# boot/MatchScene, checked by ctest (cmake -P).
#
# Variables:
#   SOURCE_DIR  the tree to check (its tests/ and bench/ folders)
#   MANAGERS    the manager classes, ,-separated
#   ALLOWED     optional files, ,-separated, that still do so for now (tests of one class alone);
#               a listed file that no longer does fails the check, so the list only shrinks

if(NOT SOURCE_DIR OR NOT MANAGERS)
  message(FATAL_ERROR "CheckSceneManagers: SOURCE_DIR and MANAGERS are required")
endif()
string(REPLACE "," "|" managers_regex "${MANAGERS}")
string(REPLACE "," ";" ALLOWED "${ALLOWED}")

set(found "")
set(problems "")
file(GLOB_RECURSE files "${SOURCE_DIR}/tests/*.h" "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/bench/*.h"
     "${SOURCE_DIR}/bench/*.cpp")
list(SORT files)
foreach(file IN LISTS files)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  file(STRINGS "${file}" hits REGEX "AddComponent<(::)?(${managers_regex})>")
  if(NOT hits)
    continue()
  endif()
  list(APPEND found "${rel}")
  list(FIND ALLOWED "${rel}" allowed)
  if(allowed EQUAL -1)
    list(LENGTH hits count)
    list(APPEND problems "${rel} adds a match scene manager by hand (${count} times), build the scene with MatchScene::Build")
  endif()
endforeach()
foreach(rel IN LISTS ALLOWED)
  list(FIND found "${rel}" still)
  if(still EQUAL -1)
    list(APPEND problems "allowed but no longer there, remove it from the list: ${rel}")
  endif()
endforeach()

foreach(problem IN LISTS problems)
  message("scene managers: ${problem}")
endforeach()
list(LENGTH problems count)
if(count GREATER 0)
  message(FATAL_ERROR "CheckSceneManagers: ${count} problem(s)")
endif()
list(LENGTH found kept)
message("CheckSceneManagers: ${kept} file(s) on the allowance list, none elsewhere")
