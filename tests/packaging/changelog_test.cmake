# Checks cmake/changelog.cmake on a changelog of two entries whose items need escaping, run by
# CTest as `cmake -P`: the newest entry's version and date, every entry as a <release>, and a
# changelog with a trailer it cannot read refused.
get_filename_component(here ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
include(${here}/../../cmake/changelog.cmake)

vu1_read_changelog(${here}/changelog_two_entries DEMO)
string(CONCAT expected_xml
  "    <release version=\"2.0.1\" date=\"2025-02-03\">\n"
  "      <description>\n        <ul>\n"
  "          <li>Texts with &lt;markup&gt; &amp; a ; stay text, over two lines.</li>\n"
  "          <li>A second item.</li>\n"
  "        </ul>\n      </description>\n    </release>\n"
  "    <release version=\"2.0.0\" date=\"2024-12-31\">\n"
  "      <description>\n        <ul>\n"
  "          <li>First.</li>\n"
  "        </ul>\n      </description>\n    </release>\n")
function(expect name expected)
  if(NOT DEMO_${name} STREQUAL expected)
    message(FATAL_ERROR "DEMO_${name} is\n${DEMO_${name}}\nnot\n${expected}")
  endif()
endfunction()
expect(VERSION "2.0.1")
expect(DATE "2025-02-03")
expect(XML "${expected_xml}")

# A month that is not one: the configuration stops instead of dating a release wrongly.
string(TIMESTAMP stamp "%s")
set(broken ${CMAKE_CURRENT_BINARY_DIR}/changelog_broken_${stamp})
file(WRITE ${broken} "demo (1.0) unstable; urgency=low\n\n  * One.\n\n"
  " -- Someone <someone@example.org>  Mon, 3 Foo 2025 09:08:07 +0100\n")
file(WRITE ${broken}.cmake
  "include(${here}/../../cmake/changelog.cmake)\nvu1_read_changelog(${broken} X)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -P ${broken}.cmake RESULT_VARIABLE result
  ERROR_VARIABLE error)
file(REMOVE ${broken} ${broken}.cmake)
string(REGEX REPLACE "[ \n]+" " " error "${error}")
if(result EQUAL 0 OR NOT error MATCHES "cannot read the trailer line")
  message(FATAL_ERROR "a trailer with the month Foo was taken: ${result} ${error}")
endif()
