; The per-user installer: into %LOCALAPPDATA%\Programs\Sofabay without administrator rights, a
; Start-menu shortcut, and an uninstaller in the user's Uninstall key. Made by scripts/release.sh,
; which passes VERSION, STAGE (the folder to install), OUT, SIZE_KB and the file lists.
; A 64-bit installer for a 64-bit program (and no 32-bit layer needed to run it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sofabay"

Name "Sofabay"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\Sofabay"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Sofabay ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Sofabay"
VIAddVersionKey /LANG=1033 "FileDescription" "Sofabay setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 the Sofabay developers"

!define MUI_FINISHPAGE_RUN "$INSTDIR\sofabay.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Sofabay"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Sofabay"
  SetShellVarContext current
  ; The generated list: SetOutPath and File lines for exactly the staged files.
  !include "${FILES_INSTALL}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Sofabay.lnk" "$INSTDIR\sofabay.exe" "" "$INSTDIR\sofabay.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Sofabay"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Sofabay"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\sofabay.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what was installed goes: the program keeps its data (settings, marks, play time, cache,
; log) beside itself in this folder, so the folders are removed only when they are left empty.
Section "Uninstall"
  SetShellVarContext current
  !include "${FILES_UNINSTALL}"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\Sofabay.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
