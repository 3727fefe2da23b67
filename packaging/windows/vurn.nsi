; The Windows installer: Vurn into Program Files, two Start-menu entries (the show, and
; the show locked from the first second), an uninstaller listed in Windows' settings.
; tools/build-windows.sh runs makensis with VERSION, FILES (the folder of the programs
; and texts) and OUTFILE defined.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define APP "Vurn"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vurn"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ; Program Files in its 64-bit view, and the registry's too.
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Vurn needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Vurn"
  SetOutPath "$INSTDIR"
  File "${FILES}\vurn.exe"
  File "${FILES}\vurn-sim.exe"
  File "${FILES}\SDL2.dll"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\FONT-LICENSE.txt"
  File "${FILES}\README.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The Start menu for every user of the machine: a parent installs, a child plays.
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\Vurn.lnk" "$INSTDIR\vurn.exe"
  CreateShortcut "$SMPROGRAMS\${APP}\Vurn in Kid-Secure Mode.lnk" "$INSTDIR\vurn.exe" "--kid-secure"
  CreateShortcut "$SMPROGRAMS\${APP}\Uninstall Vurn.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Vurn developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vurn.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${APP}\Vurn.lnk"
  Delete "$SMPROGRAMS\${APP}\Vurn in Kid-Secure Mode.lnk"
  Delete "$SMPROGRAMS\${APP}\Uninstall Vurn.lnk"
  RMDir "$SMPROGRAMS\${APP}"
  Delete "$INSTDIR\vurn.exe"
  Delete "$INSTDIR\vurn-sim.exe"
  Delete "$INSTDIR\SDL2.dll"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\FONT-LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
