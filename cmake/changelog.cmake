# Reads the package's history, a changelog in Debian's format (newest entry first, each entry a
# "PACKAGE (VERSION) ..." line, items "  * ..." continued by lines indented four blanks, and a
# trailer " -- NAME <MAIL>  Day, DD Mon YYYY HH:MM:SS +ZZZZ"), and sets in the caller's scope:
#   <prefix>_VERSION       the newest entry's version
#   <prefix>_DATE          the newest entry's date as YYYY-MM-DD
#   <prefix>_XML           every entry as an AppStream <release> element with its items, newest
#                          first, the text escaped for XML
# Stops the configuration on a changelog it cannot read, so a release never goes out with a
# history that says something else. Used by cmake/packaging.cmake and its test.
function(vu1_read_changelog file prefix)
  file(READ "${file}" text)
  # A ';' would part CMake's list of lines: carry it as a control character until the
  # text is split into lines.
  string(ASCII 31 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(newest_version "")
  set(newest_date "")
  set(xml "")
  set(version "")
  set(items "")
  set(item "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\) ")
      if(NOT version STREQUAL "")
        message(FATAL_ERROR "${file}: the entry ${version} has no trailer line")
      endif()
      set(version "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  \\* (.*)$")
      _vu1_changelog_item()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    ([^ ].*)$")
      if(item STREQUAL "")
        message(FATAL_ERROR "${file}: a continuation line outside an item: ${line}")
      endif()
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- ")
      if(NOT line MATCHES
          "^ -- [^<]+<[^>]+>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        message(FATAL_ERROR "${file}: cannot read the trailer line: ${line}")
      endif()
      set(day "${CMAKE_MATCH_1}")
      set(month_name "${CMAKE_MATCH_2}")
      set(year "${CMAKE_MATCH_3}")
      list(FIND months "${month_name}" month)
      if(month LESS 0 OR version STREQUAL "")
        message(FATAL_ERROR "${file}: cannot read the trailer line: ${line}")
      endif()
      math(EXPR month "${month} + 1")
      foreach(part day month)
        if(${part} LESS 10)
          set(${part} "0${${part}}")
        endif()
      endforeach()
      _vu1_changelog_item()
      if(newest_version STREQUAL "")
        set(newest_version "${version}")
        set(newest_date "${year}-${month}-${day}")
      endif()
      string(APPEND xml
        "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
        "      <description>\n        <ul>\n${items}        </ul>\n      </description>\n"
        "    </release>\n")
      set(version "")
      set(items "")
    elseif(NOT line MATCHES "^[ \t]*$")
      message(FATAL_ERROR "${file}: cannot read the line: ${line}")
    endif()
  endforeach()
  if(NOT version STREQUAL "")
    message(FATAL_ERROR "${file}: the entry ${version} has no trailer line")
  endif()
  if(newest_version STREQUAL "")
    message(FATAL_ERROR "${file}: no entry")
  endif()

  string(REPLACE "${semicolon}" ";" xml "${xml}")
  set(${prefix}_VERSION "${newest_version}" PARENT_SCOPE)
  set(${prefix}_DATE "${newest_date}" PARENT_SCOPE)
  set(${prefix}_XML "${xml}" PARENT_SCOPE)
endfunction()

# Ends the item being read, if any: appends it to the entry's items as an escaped <li>.
macro(_vu1_changelog_item)
  if(NOT item STREQUAL "")
    string(REPLACE "&" "&amp;" item "${item}")
    string(REPLACE "<" "&lt;" item "${item}")
    string(REPLACE ">" "&gt;" item "${item}")
    string(APPEND items "          <li>${item}</li>\n")
    set(item "")
  endif()
endmacro()
