; The Windows installer of Quindle, made by the build with makensis (cmake/windows_installer.cmake),
; which defines VERSION, QUINDLE_EXE, CUTSEQ_EXE, README, LICENCES and OUTPUT.
;
; It installs quindle.exe, cutseq.exe, the README and the licence texts under Program Files,
; adds a Start-menu entry and an uninstaller in the system's list of installed programs, and
; stores the viewer's settings in the registry as an administrator may: the game's object-ID
; file, which a page asks for, and the default folders that the viewer's first start writes.
;
;   quindle-setup.exe                     asks for the folder and the object-ID file
;   quindle-setup.exe /S /OBJECTS="FILE"  installs silently with that object-ID file
;
; A silent install without /OBJECTS keeps the object-ID file already stored; where none is, it
; installs nothing and ends with status 2. Where the path cannot be stored (a leading blank,
; more than 254 characters, a character outside Windows-1252, which the viewer could not open),
; the install ends with status 1 and says why.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quindle"
!define SETTINGS_KEY "Software\Osmarin"
!define FOLDERS_KEY "Software\Osmarin\Kestrova"
; The registry's values for the System plugin's calls.
!define HKLM_HANDLE 0x80000002
!define KEY_SET_VALUE_64 0x102  ; KEY_SET_VALUE | KEY_WOW64_64KEY
!define REG_SZ 1

Name "Quindle"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\Quindle"
BrandingText "Quindle ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quindle"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Quindle's installer"
VIAddVersionKey "CompanyName" "Quindle developers"
VIAddVersionKey "LegalCopyright" "Quindle developers"

Var ObjectsFile
Var ObjectsField

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
Page custom ObjectsPage ObjectsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/OBJECTS=" $ObjectsFile
  ${If} ${Errors}
    ClearErrors
    ReadRegStr $ObjectsFile HKLM "${SETTINGS_KEY}" "OrvaneObjIDFile"
  ${EndIf}
  ${If} ${Silent}
  ${AndIf} $ObjectsFile == ""
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

; The page that asks for the game's object-ID file.
Function ObjectsPage
  !insertmacro MUI_HEADER_TEXT "The game's object-ID file" \
      "Quindle names each actor after the game object that plays it."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "Choose the game's object-ID file, Orvane4Objects.dat. The viewer \
      reads it at every start. It is kept in the registry for all users; an administrator can \
      change it later with: cutseq settings set-objects-file PATH"
  Pop $0
  ${NSD_CreateFileRequest} 0 42u 78% 13u "$ObjectsFile"
  Pop $ObjectsField
  ${NSD_CreateBrowseButton} 80% 41u 20% 15u "Browse..."
  Pop $0
  ${NSD_OnClick} $0 BrowseForObjects
  nsDialogs::Show
FunctionEnd

Function BrowseForObjects
  ${NSD_GetText} $ObjectsField $0
  nsDialogs::SelectFileDialog open "$0" \
      "Object-ID file (Orvane4Objects.dat)|Orvane4Objects.dat|All files|*.*"
  Pop $0
  ${If} $0 != ""
    ${NSD_SetText} $ObjectsField $0
  ${EndIf}
FunctionEnd

Function ObjectsPageLeave
  ${NSD_GetText} $ObjectsField $ObjectsFile
  ${If} $ObjectsFile == ""
    MessageBox MB_OK "Choose the game's object-ID file, Orvane4Objects.dat."
    Abort
  ${EndIf}
  ${IfNot} ${FileExists} "$ObjectsFile"
    MessageBox MB_OK "There is no file $ObjectsFile."
    Abort
  ${EndIf}
FunctionEnd

; The six default folders, written as the viewer's first start writes them: each its three
; characters with no terminating zero (NSIS's own WriteRegStr would store one). Only where the
; viewer would take the start for a first start: where "DestWADFolder" cannot be read or reads
; as "err" in any letter case (StrCmp ignores letter case), so that folders that the user set
; stay.
!macro WriteFolderDefault NAME VALUE
  ; Through a register, as the System plugin would read the backslash before a quote as an
  ; escape; with a character after the three, since the system counts a zero that follows the
  ; data into the value, as a terminating zero that its caller forgot.
  StrCpy $2 "${VALUE}?"
  System::Call 'advapi32::RegSetValueExW(p r1, w "${NAME}", i 0, i ${REG_SZ}, w r2, i 6) i .r0'
  ${If} $0 <> 0
    DetailPrint "Cannot store the default ${NAME}: error $0"
    SetErrorLevel 1
  ${EndIf}
!macroend

Function WriteFolderDefaults
  ClearErrors
  ReadRegStr $0 HKLM "${FOLDERS_KEY}" "DestWADFolder"
  ${IfNot} ${Errors}
  ${AndIf} $0 != "err"
    DetailPrint "The folder settings stay as they are."
    Return
  ${EndIf}
  System::Call 'advapi32::RegCreateKeyExW(p ${HKLM_HANDLE}, w "${FOLDERS_KEY}", i 0, p 0, i 0, \
      i ${KEY_SET_VALUE_64}, p 0, *p .r1, p 0) i .r0'
  ${If} $0 <> 0
    DetailPrint "Cannot create HKEY_LOCAL_MACHINE\${FOLDERS_KEY}: error $0"
    SetErrorLevel 1
    Return
  ${EndIf}
  !insertmacro WriteFolderDefault "DestWADFolder" "C:\"
  !insertmacro WriteFolderDefault "SourceWADFolder" "C:\"
  !insertmacro WriteFolderDefault "ObjectsFolder" "C:\"
  !insertmacro WriteFolderDefault "TextureFolder" "C:\"
  !insertmacro WriteFolderDefault "LevelFolder" "C:\"
  !insertmacro WriteFolderDefault "Orvane5Folder" "D:\"
  System::Call 'advapi32::RegCloseKey(p r1)'
FunctionEnd

Section "Quindle"
  SetRegView 64
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=quindle.exe" "${QUINDLE_EXE}"
  File "/oname=cutseq.exe" "${CUTSEQ_EXE}"
  File "/oname=README.txt" "${README}"
  SetOutPath "$INSTDIR\licences"
  File "${LICENCES}\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Quindle.lnk" "$INSTDIR\quindle.exe" "" "$INSTDIR\quindle.exe" 0 \
      SW_SHOWNORMAL "" "Shows the cut-scene tables of the game"

  ; The object-ID file is stored by cutseq itself, which refuses a path that the viewer would
  ; not read back as it was given.
  nsExec::ExecToStack '"$INSTDIR\cutseq.exe" settings set-objects-file "$ObjectsFile"'
  Pop $0
  Pop $1
  DetailPrint "$1"
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "The object-ID file was not stored:$\r$\n$1" /SD IDOK
    SetErrorLevel 1
  ${EndIf}
  Call WriteFolderDefaults

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quindle"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quindle developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quindle.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Removes what the installer put in place, and the viewer's scratch file beside it; the folder
; goes only where nothing else is left in it. The settings stay: the viewer and the game's other
; tools read them, and a new install finds them.
Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$INSTDIR\quindle.exe"
  Delete "$INSTDIR\cutseq.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\CutSeq.bin.tmp"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quindle.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
