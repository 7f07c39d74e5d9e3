# Checks that the folders of src/core are its libraries: every .h and .cpp there is in the source
# list of exactly one library, and all files of one folder are in the same library.
#   cmake -DROOT=<src/core> -DOWNERS=<file of "library|absolute path" lines> -P CheckCoreFolders.cmake
# The owners file is written at configure time from the libraries' SOURCES; a file added since
# the last configure counts as in no library until the build configures again.

if(NOT ROOT OR NOT OWNERS)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -DOWNERS=<file> -P CheckCoreFolders.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/CoreOwners.cmake)
file(STRINGS ${OWNERS} lines)
set(problems "")
set(folders "")
foreach(line IN LISTS lines)
  core_owner("${line}" ${ROOT} library rel)
  string(MAKE_C_IDENTIFIER "${rel}" fileKey)
  list(APPEND "libs_${fileKey}" ${library})
  cmake_path(GET rel PARENT_PATH folder)
  if(folder STREQUAL "")
    set(folder ".")
  endif()
  string(MAKE_C_IDENTIFIER "${folder}" folderKey)
  list(APPEND folders "${folder}")
  list(APPEND "folderlibs_${folderKey}" ${library})
endforeach()

# Adds "<what>: <many> (<libraries>)" to problems when libs names several libraries, and
# "<what>: <none>" when it names none and none is not empty.
function(expect_one_library what libs many none)
  list(REMOVE_DUPLICATES libs)
  list(LENGTH libs count)
  string(REPLACE ";" ", " named "${libs}")
  if(count GREATER 1)
    set(problems ${problems} "${what}: ${many} (${named})" PARENT_SCOPE)
  elseif(count EQUAL 0 AND none)
    set(problems ${problems} "${what}: ${none}" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
list(SORT files)
foreach(rel IN LISTS files)
  string(MAKE_C_IDENTIFIER "${rel}" fileKey)
  expect_one_library("${rel}" "${libs_${fileKey}}" "in several libraries" "in no library's source list")
endforeach()

list(REMOVE_DUPLICATES folders)
list(SORT folders)
foreach(folder IN LISTS folders)
  string(MAKE_C_IDENTIFIER "${folder}" folderKey)
  expect_one_library("${folder}/" "${folderlibs_${folderKey}}" "its files build into several libraries" "")
endforeach()

if(problems)
  string(REPLACE ";" "\n  " problems "${problems}")
  message(FATAL_ERROR "src/core folders and libraries disagree:\n  ${problems}")
endif()
list(LENGTH files count)
message(STATUS "${count} files of src/core, each in the one library of its folder")
