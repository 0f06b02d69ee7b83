; The Windows installer of the VU1 Tool: one per-machine installation of the programs, the DLLs
; and Qt plugins they need and the licences, a start-menu entry for the window and an uninstaller
; registered with Windows. Built by scripts/windows.sh, which stages the files and passes:
;   VERSION  the release (CMake's project version)
;   STAGE    the staged folder (build-windows/stage)
;   FILES    the generated list of the staged files (macros VU1_INSTALL_FILES and
;            VU1_UNINSTALL_FILES; VU1_WITH_WINDOW is defined when vu1tool.exe is among them)
;   OUTFILE  the installer to write
; The uninstaller deletes exactly the files of that list and then the folders that are left
; empty: never a folder as a whole, since the operator may have chosen a folder that holds other
; files. The data folder (C:\ by default) and the settings (%APPDATA%\VU1\vu1tool.ini) are the
; technician's work and stay.

; A 64-bit installer for 64-bit programs: it runs where they run (and under a wine without
; 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

!define PRODUCT "VU1 Servicetool"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vu1tool"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\VU1 Tool"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Copyright (C) 2026 VU1 Tool team"

!define MUI_ICON "${STAGE}/vu1tool.ico"
!define MUI_UNICON "${STAGE}/vu1tool.ico"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; The programs are 64-bit; the registry and the program folder are the 64-bit ones.
Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} braucht ein 64-Bit-Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "Die Installation braucht Administratorrechte." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Install"
  SetShellVarContext all
  !insertmacro VU1_INSTALL_FILES
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
!ifdef VU1_WITH_WINDOW
  CreateShortcut "${SHORTCUT}" "$INSTDIR\vu1tool.exe" "" "$INSTDIR\vu1tool.ico" 0
!endif

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "VU1 Tool team"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://vu1.de/vu1tool"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vu1tool.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
!ifdef VU1_WITH_WINDOW
  Delete "${SHORTCUT}"
!endif
  !insertmacro VU1_UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
