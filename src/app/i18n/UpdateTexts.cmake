# Runs lupdate over the sources into the Linguist files, keeping each screen group's file to its
# contexts: lupdate writes every context into each file it is given, so it works on one merged
# file per locale, which is then cut back into the group files.
#   LUPDATE, LCONVERT   the Qt tools
#   SOURCES             folders and files lupdate reads, separated by "|"
#   TS_DIR              where the group files <group>_<locale>.ts are read
#   OUT_DIR             where they are written (TS_DIR itself, or a copy to compare)
#   WORK_DIR            scratch folder
#   LOCALES             the offered locales, separated by "|"
#   NEW_GROUP           the group a context no file holds yet goes to
#   CHECK               when on, OUT_DIR is a copy: fails unless it came out as TS_DIR holds it
#                       (every text found, none gone, none new) and every text is translated
cmake_minimum_required(VERSION 3.21)

string(REPLACE "|" ";" SOURCES "${SOURCES}")
string(REPLACE "|" ";" LOCALES "${LOCALES}")
set(faults)

file(MAKE_DIRECTORY ${WORK_DIR} ${OUT_DIR})
foreach(locale IN LISTS LOCALES)
  file(GLOB group_files ${TS_DIR}/*_${locale}.ts)
  list(SORT group_files)
  set(merged ${WORK_DIR}/all_${locale}.ts)
  execute_process(COMMAND ${LCONVERT} -i ${group_files} -o ${merged} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "lconvert failed for ${locale}")
  endif()
  execute_process(COMMAND ${LUPDATE} -silent -locations none -no-obsolete -no-sort ${SOURCES} -ts ${merged}
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "lupdate failed for ${locale}")
  endif()

  # Which group holds which context today.
  set(groups)
  foreach(f IN LISTS group_files)
    get_filename_component(name ${f} NAME)
    string(REGEX REPLACE "_${locale}\\.ts$" "" group "${name}")
    list(APPEND groups ${group})
    file(STRINGS ${f} names REGEX "^    <name>")
    foreach(n IN LISTS names)
      string(REGEX REPLACE "^    <name>(.*)</name>$" "\\1" n "${n}")
      set(group_of_${n} ${group})
    endforeach()
    set(body_${group} "")
  endforeach()

  # Cut the merged file at its contexts, without ever making a CMake list of the texts.
  file(READ ${merged} text)
  string(FIND "${text}" "<context>\n" at)
  string(SUBSTRING "${text}" 0 ${at} head)
  string(SUBSTRING "${text}" ${at} -1 rest)
  while(NOT rest STREQUAL "</TS>\n")
    string(FIND "${rest}" "</context>\n" end)
    if(end LESS 0)
      message(FATAL_ERROR "${merged}: a context without its end")
    endif()
    math(EXPR end "${end} + 11")
    string(SUBSTRING "${rest}" 0 ${end} block)
    string(SUBSTRING "${rest}" ${end} -1 rest)
    string(REGEX MATCH "<name>([^<]*)</name>" unused "${block}")
    set(context "${CMAKE_MATCH_1}")
    if(DEFINED group_of_${context})
      set(group ${group_of_${context}})
    else()
      set(group ${NEW_GROUP})
      message(STATUS "${context}: a new bundle, written to ${NEW_GROUP}_${locale}.ts")
    endif()
    string(APPEND body_${group} "${block}")
  endwhile()
  foreach(group IN LISTS groups)
    set(out ${OUT_DIR}/${group}_${locale}.ts)
    file(WRITE ${out} "${head}${body_${group}}</TS>\n")
    if(CHECK)
      file(READ ${TS_DIR}/${group}_${locale}.ts held)
      if(NOT held STREQUAL "${head}${body_${group}}</TS>\n")
        list(APPEND faults "${group}_${locale}.ts differs from what lupdate finds in the sources (see ${out})")
      endif()
      file(STRINGS ${TS_DIR}/${group}_${locale}.ts open REGEX "type=\"(unfinished|vanished|obsolete)\"")
      if(open)
        list(APPEND faults "${group}_${locale}.ts has texts without a translation")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "The Linguist files and the sources' texts part:\n  ${faults}\n"
                      "Run the translations target and translate what it marks unfinished.")
endif()
