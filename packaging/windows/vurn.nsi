; The Windows installer: Vurn for the one user who runs it (no administrator needed, the
; usual way for a program like this) or for every user of the machine (administrators
; only), two Start-menu entries (the show, and the show locked from the first second),
; an uninstaller listed in Windows' settings.
; tools/build-windows.sh runs makensis with VERSION, FILES (the folder of the programs
; and texts), ICON and OUTFILE defined.
;   Vurn-Setup-VERSION.exe /S                  silently, for the user who runs it
;   Vurn-Setup-VERSION.exe /S /AllUsers        silently, for every user (as administrator)
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define APP "Vurn"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vurn"

; An administrator may choose either; anyone else installs for themselves, unasked.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "x64.nsh"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${APP} ${VERSION}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

; The MIT License binds nobody who installs the program: the page shows it, and Next goes on.
!define MUI_LICENSEPAGE_TEXT_TOP "Vurn is free software, under the MIT License:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "It asks nothing of whoever installs Vurn. The licences of the libraries inside Vurn are in THIRD-PARTY-NOTICES.txt, installed beside it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The registry's root for the chosen way: HKLM for every user, HKCU for one.
!macro WriteUninstallEntries ROOT
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "Publisher" "The Vurn developers"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vurn.exe"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoRepair" 1
!macroend

Function .onInit
  ; Program Files in its 64-bit view, and the registry's too.
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Vurn needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Vurn"
  SetOutPath "$INSTDIR"
  File "${FILES}\vurn.exe"
  File "${FILES}\vurn-sim.exe"
  File "${FILES}\SDL2.dll"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\FONT-LICENSE.txt"
  File "${FILES}\THIRD-PARTY-NOTICES.txt"
  File "${FILES}\README.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; MultiUser has set the shell's folders to the chosen way: the Start menu of every
  ; user (a parent installs, a child plays) or of the one.
  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\Vurn.lnk" "$INSTDIR\vurn.exe"
  CreateShortcut "$SMPROGRAMS\${APP}\Vurn in Kid-Secure Mode.lnk" "$INSTDIR\vurn.exe" "--kid-secure"
  CreateShortcut "$SMPROGRAMS\${APP}\Uninstall Vurn.lnk" "$INSTDIR\Uninstall.exe" "/$MultiUser.InstallMode"

  ${If} $MultiUser.InstallMode == "AllUsers"
    !insertmacro WriteUninstallEntries HKLM
  ${Else}
    !insertmacro WriteUninstallEntries HKCU
  ${EndIf}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APP}\Vurn.lnk"
  Delete "$SMPROGRAMS\${APP}\Vurn in Kid-Secure Mode.lnk"
  Delete "$SMPROGRAMS\${APP}\Uninstall Vurn.lnk"
  RMDir "$SMPROGRAMS\${APP}"
  Delete "$INSTDIR\vurn.exe"
  Delete "$INSTDIR\vurn-sim.exe"
  Delete "$INSTDIR\SDL2.dll"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\FONT-LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ${If} $MultiUser.InstallMode == "AllUsers"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The user's own program folder and list of programs, when Vurn was the first and
    ; only one in them: nothing of the install stays behind.
    RMDir "$LOCALAPPDATA\Programs"
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  ${EndIf}
SectionEnd
