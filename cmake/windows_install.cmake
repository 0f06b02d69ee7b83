# The program's icon for Windows, compiled into the EXE as the resource IDI_ICON1, where Qt takes
# the icon of its windows from when none is set (the icon theme of Linux is empty there) and
# where the Explorer and the taskbar find it. The .ico is made at build time from the PNG icons of
# packaging/icons (packaging/windows/make_ico.sh), the same the installer carries.
# Included by cmake/windows_qt.cmake (file scope: it enables the resource compiler of the
# toolchain); vu1_windows_icon(TARGET) is called there for vu1tool once that target exists.
enable_language(RC)

function(vu1_windows_icon target)
  set(ico ${CMAKE_BINARY_DIR}/windows/vu1tool.ico)
  set(rc ${CMAKE_BINARY_DIR}/windows/vu1tool_icon.rc)
  set(pngs)
  foreach(n 16 24 32 48 64 128 256)
    list(APPEND pngs ${CMAKE_SOURCE_DIR}/packaging/icons/${n}x${n}/vu1tool.png)
  endforeach()
  add_custom_command(OUTPUT ${ico}
    COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/windows/make_ico.sh ${ico} ${pngs}
    DEPENDS ${pngs} ${CMAKE_SOURCE_DIR}/packaging/windows/make_ico.sh VERBATIM)
  file(WRITE ${rc} "IDI_ICON1 ICON \"vu1tool.ico\"\n")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
  target_sources(${target} PRIVATE ${rc})
endfunction()
