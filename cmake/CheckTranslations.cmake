# cmake -DSOURCE_DIR=<source tree> [-DLUPDATE=<lupdate> -DLCONVERT=<lconvert>] -P CheckTranslations.cmake
# Fails when a message of any "<folder>/i18n/*.ts" is unfinished or has an empty translation, when a
# folder has more than its one "<folder>/i18n/<folder>_cn.ts" (every text of a folder is translated once,
# in one place), and, given lupdate and lconvert, when a folder's sources (its tests aside) hold a text
# that its .ts file lacks.
file(GLOB ts_files ${SOURCE_DIR}/*/i18n/*.ts)
if(NOT ts_files)
  message(FATAL_ERROR "no translation files under ${SOURCE_DIR}/*/i18n")
endif()

function(unfinished_lines ts out)
  file(STRINGS ${ts} lines)
  set(line_no 0)
  set(bad)
  foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    if(line MATCHES "type=\"unfinished\"" OR line MATCHES "<translation></translation>"
       OR line MATCHES "<translation/>")
      list(APPEND bad ${line_no})
    endif()
  endforeach()
  string(REPLACE ";" ", " bad "${bad}")
  set(${out} "${bad}" PARENT_SCOPE)
endfunction()

set(failed 0)
set(folders)
foreach(ts ${ts_files})
  unfinished_lines(${ts} bad)
  if(bad)
    message(SEND_ERROR "${ts}: unfinished translations at lines ${bad}")
    set(failed 1)
  else()
    message(STATUS "${ts}: every message is translated")
  endif()
  get_filename_component(i18n_dir ${ts} DIRECTORY)
  get_filename_component(folder ${i18n_dir} DIRECTORY)
  list(APPEND folders ${folder})
endforeach()

if(LUPDATE AND LCONVERT)
  # Per folder: its .ts files merged into one scratch file, into which lupdate adds what the
  # sources hold today; a text none of the files had comes out unfinished.
  list(REMOVE_DUPLICATES folders)
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/check-translations)
  file(MAKE_DIRECTORY ${scratch})
  foreach(folder ${folders})
    get_filename_component(name ${folder} NAME)
    file(GLOB folder_ts ${folder}/i18n/*_cn.ts)
    if(NOT folder_ts)
      continue()
    endif()
    list(LENGTH folder_ts count)
    if(count GREATER 1 OR NOT folder_ts STREQUAL "${folder}/i18n/${name}_cn.ts")
      message(SEND_ERROR "${folder}/i18n: one translation file, ${name}_cn.ts, holds the folder's texts; "
                         "merge ${folder_ts} into it (lconvert -i <file> -i <file>... -o ${name}_cn.ts, then "
                         "lupdate -no-obsolete -locations none)")
      set(failed 1)
    endif()
    set(merged ${scratch}/${name}_cn.ts)
    set(inputs)
    foreach(ts ${folder_ts})
      list(APPEND inputs -i ${ts})
    endforeach()
    execute_process(COMMAND ${LCONVERT} ${inputs} -o ${merged} RESULT_VARIABLE merge_result
      OUTPUT_QUIET ERROR_QUIET)
    file(GLOB_RECURSE sources ${folder}/*.cpp ${folder}/*.h ${folder}/*.ui)
    list(FILTER sources EXCLUDE REGEX "/(tests|i18n)/")
    execute_process(COMMAND ${LUPDATE} -silent -no-obsolete -locations none ${sources} -ts ${merged}
      RESULT_VARIABLE update_result OUTPUT_QUIET ERROR_QUIET)
    unfinished_lines(${merged} stale)
    if(NOT merge_result EQUAL 0 OR NOT update_result EQUAL 0 OR stale)
      message(SEND_ERROR "${folder}: texts in its sources are missing from ${folder}/i18n; run lupdate "
                         "-no-obsolete -locations none on them and translate (see ${merged})")
      set(failed 1)
    endif()
  endforeach()
endif()
if(failed)
  message(FATAL_ERROR "translations are unfinished")
endif()
