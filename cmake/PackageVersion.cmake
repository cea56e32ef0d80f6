# The Debian package's version: the program's own (project VERSION) and, in
# a git checkout, the number of commits and the commit it was built from
# (1.1.0+123.gabc1234), so that `dpkg -s marovel` tells one build from
# another and a later build's package sorts higher. Outside a checkout of
# its own, the program's version alone. <out>_TIME is that commit's time
# (seconds since 1970), empty outside a checkout, which dates the package's
# changelog.
#
# cmake -DVERSION=1.1.0 -DSOURCE_DIR=<folder> -P cmake/PackageVersion.cmake
# prints what a build from that folder gets.
function(marovel_package_version out version source_dir)
  set(_version "${version}")
  set(_time "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
                    WORKING_DIRECTORY "${source_dir}" RESULT_VARIABLE _failed
                    OUTPUT_VARIABLE _top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A source tree unpacked inside some other checkout is not that one's.
    get_filename_component(_source "${source_dir}" REALPATH)
    if(NOT _failed AND _top)
      get_filename_component(_top "${_top}" REALPATH)
    endif()
    if(NOT _failed AND _top STREQUAL _source)
      execute_process(COMMAND "${GIT_EXECUTABLE}" rev-list --count HEAD
                      WORKING_DIRECTORY "${source_dir}" RESULT_VARIABLE _count_failed
                      OUTPUT_VARIABLE _count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short=7 HEAD
                      WORKING_DIRECTORY "${source_dir}" RESULT_VARIABLE _hash_failed
                      OUTPUT_VARIABLE _hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                      WORKING_DIRECTORY "${source_dir}" RESULT_VARIABLE _time_failed
                      OUTPUT_VARIABLE _commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT _count_failed AND NOT _hash_failed AND _count MATCHES "^[0-9]+$" AND _hash MATCHES "^[0-9a-f]+$")
        set(_version "${version}+${_count}.g${_hash}")
        if(NOT _time_failed AND _commit_time MATCHES "^[0-9]+$")
          set(_time "${_commit_time}")
        endif()
      endif()
    endif()
  endif()
  set(${out} "${_version}" PARENT_SCOPE)
  set(${out}_TIME "${_time}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  marovel_package_version(_version "${VERSION}" "${SOURCE_DIR}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${_version}")
endif()
