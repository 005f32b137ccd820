; The Windows installer of Quindle, made by the build with makensis (cmake/windows_installer.cmake),
; which defines VERSION, QUINDLE_EXE, CUTSEQ_EXE, README, LICENCES, LICENSE and OUTPUT.
;
; It shows Quindle's licence, installs quindle.exe, cutseq.exe, the README and the licence texts
; under Program Files, adds a Start-menu entry that starts in the folder of the game's object-ID
; file, offers quindle.exe in Explorer's "Open with" for .pak and .bin files (never as their
; default program), puts the programs' folder on the system's PATH where the user keeps that
; option, adds an uninstaller in the system's list of installed programs, and stores the
; viewer's settings in the registry as an administrator may: the game's object-ID file, which a
; page asks for, and the default folders that the viewer's first start writes. Its last page
; offers to start Quindle.
;
;   quindle-setup.exe                             asks for the folder and the object-ID file
;   quindle-setup.exe /S /OBJECTS="FILE"          installs silently with that object-ID file
;   quindle-setup.exe /S /OBJECTS="FILE" /NOPATH  the same, leaving the PATH as it is
;
; The object-ID file must be a file that is there, in silent mode as on the page: a silent
; install with a path to no file installs nothing and ends with status 2, and so does one
; without /OBJECTS where no path is stored already (else the stored one is kept). Where the path
; cannot be stored (a leading blank, more than 254 characters, a character outside Windows-1252,
; which the viewer could not open), or any other step of the install fails, what was installed
; is removed again and the install ends with status 1, saying why.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quindle"
!define SETTINGS_KEY "Software\Osmarin"
!define FOLDERS_KEY "Software\Osmarin\Kestrova"
; Explorer's "Open with" entry of the viewer; no file type's own key is touched, so that Quindle
; never becomes the default program of a type.
!define OPEN_WITH_KEY "Software\Classes\Applications\quindle.exe"
; The PATH of every user, as the installer is for all users.
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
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
; Why the install failed, for the user and for the log; empty while it goes well.
Var Failure

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
Page custom ObjectsPage ObjectsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\quindle.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Quindle"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Why path cannot be the object-ID file, in $0; empty where it can.
Function WhyNotObjectsFile
  Exch $0
  ${If} $0 == ""
    StrCpy $0 "Choose the game's object-ID file, Orvane4Objects.dat."
  ${ElseIf} ${FileExists} "$0\*.*"
    StrCpy $0 "$0 is a folder. Choose the game's object-ID file, Orvane4Objects.dat."
  ${ElseIfNot} ${FileExists} "$0"
    StrCpy $0 "There is no file $0."
  ${Else}
    StrCpy $0 ""
  ${EndIf}
  Exch $0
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
  Push $ObjectsFile
  Call WhyNotObjectsFile
  Pop $0
  ${If} $0 != ""
    MessageBox MB_OK "$0"
    Abort
  ${EndIf}
FunctionEnd

; Records the first failure of the install; the section ends at the next check of it.
!macro Fail TEXT
  ${If} $Failure == ""
    StrCpy $Failure "${TEXT}"
  ${EndIf}
!macroend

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
    !insertmacro Fail "Cannot store the default ${NAME}: error $0"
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
    !insertmacro Fail "Cannot create HKEY_LOCAL_MACHINE\${FOLDERS_KEY}: error $0"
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

; The PATH given on the stack without the entries that name the programs' folder (with or
; without a closing backslash, in any letter case); every other entry stays as it was, empty
; ones too.
!macro WithoutProgramsFolderFunction UN
Function ${UN}WithoutProgramsFolder
  Exch $0         ; the PATH
  Push $1         ; what is kept
  Push $2         ; the entry being read
  Push $3         ; the place in the PATH
  Push $4         ; the character there
  Push $5         ; the PATH's length
  Push $6         ; whether an entry was kept before
  StrCpy $1 ""
  StrCpy $2 ""
  StrCpy $3 0
  StrLen $5 $0
  StrCpy $6 0
  ${Do}
    StrCpy $4 $0 1 $3
    ${If} $3 == $5
    ${OrIf} $4 == ";"
      ${If} $2 != "$INSTDIR"
      ${AndIf} $2 != "$INSTDIR\"
        ${If} $6 == 1
          StrCpy $1 "$1;"
        ${EndIf}
        StrCpy $1 "$1$2"
        StrCpy $6 1
      ${EndIf}
      StrCpy $2 ""
    ${Else}
      StrCpy $2 "$2$4"
    ${EndIf}
    IntOp $3 $3 + 1
  ${LoopUntil} $3 > $5
  StrCpy $0 $1
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro WithoutProgramsFolderFunction ""
!insertmacro WithoutProgramsFolderFunction "un."

; Tells the running programs that the environment changed, so that a new prompt sees the PATH.
!macro AnnounceEnvironment
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

; Takes the programs' folder off the PATH where the install put it there.
!macro RemoveFromPathFunction UN
Function ${UN}RemoveFromPath
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} ${Errors}
  ${OrIf} $0 <> 1
    Return
  ${EndIf}
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  Push $0
  Call ${UN}WithoutProgramsFolder
  Pop $1
  ${If} $1 != $0
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
    !insertmacro AnnounceEnvironment
  ${EndIf}
FunctionEnd
!macroend
!insertmacro RemoveFromPathFunction ""
!insertmacro RemoveFromPathFunction "un."

; Everything that the install puts in place, the viewer's scratch file beside the programs
; too; the folder goes only where nothing else is left in it. The settings stay: the viewer and
; the game's other tools read them, and a new install finds them.
!macro RemoveInstalled UN
  Call ${UN}RemoveFromPath
  Delete "$INSTDIR\quindle.exe"
  Delete "$INSTDIR\cutseq.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\CutSeq.bin.tmp"
  Delete "$INSTDIR\CutSeq.bin.*.tmp"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quindle.lnk"
  DeleteRegKey HKLM "${OPEN_WITH_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
!macroend

; Ends a failed install: what it put in place goes, and it ends with status 1.
Function UndoFailedInstall
  DetailPrint "$Failure"
  MessageBox MB_OK|MB_ICONEXCLAMATION "Quindle was not installed:$\r$\n$Failure" /SD IDOK
  ; Out of the programs' folder, which Windows removes only where no program works in it.
  SetOutPath "$TEMP"
  !insertmacro RemoveInstalled ""
  ; cutseq, which has just ended, may hold its file for a moment, and the folder with it.
  StrCpy $9 0
  ${DoWhile} ${FileExists} "$INSTDIR\*.*"
    ${If} $9 >= 50
      DetailPrint "$INSTDIR cannot be removed; remove it yourself."
      ${Break}
    ${EndIf}
    Sleep 100
    Delete "$INSTDIR\cutseq.exe"
    RMDir "$INSTDIR"
    IntOp $9 $9 + 1
  ${Loop}
  DetailPrint "What was installed has been removed."
  SetErrorLevel 1
  ; Abort in a silent install would end it with the status of an aborted script.
  ${If} ${Silent}
    Quit
  ${EndIf}
  Abort
FunctionEnd

!macro EndIfFailed
  ${If} $Failure != ""
    Call UndoFailedInstall
  ${EndIf}
!macroend

Section "Quindle" Programs
  SectionIn RO
  SetRegView 64
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=quindle.exe" "${QUINDLE_EXE}"
  File "/oname=cutseq.exe" "${CUTSEQ_EXE}"
  File "/oname=README.txt" "${README}"
  SetOutPath "$INSTDIR\licences"
  File "${LICENCES}\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ${If} ${Errors}
    !insertmacro Fail "The programs cannot be written to $INSTDIR."
  ${EndIf}
  !insertmacro EndIfFailed

  ; The object-ID file is stored by cutseq itself, which refuses a path that the viewer would
  ; not read back as it was given.
  nsExec::ExecToStack '"$INSTDIR\cutseq.exe" settings set-objects-file "$ObjectsFile"'
  Pop $0
  Pop $1
  DetailPrint "$1"
  ${If} $0 != 0
    !insertmacro Fail "The object-ID file was not stored:$\r$\n$1"
  ${EndIf}
  !insertmacro EndIfFailed
  Call WriteFolderDefaults
  !insertmacro EndIfFailed

  ; The shortcut starts in the folder of the game's data, where the viewer's first open dialog
  ; then shows; in the user's own documents where that folder is gone. CreateShortcut takes
  ; its start folder from $OUTDIR, which SetOutPath would create.
  ${GetParent} "$ObjectsFile" $0
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\*.*"
    StrCpy $0 "%USERPROFILE%\Documents"
  ${EndIf}
  StrCpy $OUTDIR $0
  ClearErrors
  CreateShortcut "$SMPROGRAMS\Quindle.lnk" "$INSTDIR\quindle.exe" "" "$INSTDIR\quindle.exe" 0 \
      SW_SHOWNORMAL "" "Shows the cut-scene tables of the game"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${OPEN_WITH_KEY}" "FriendlyAppName" "Quindle"
  WriteRegStr HKLM "${OPEN_WITH_KEY}\SupportedTypes" ".pak" ""
  WriteRegStr HKLM "${OPEN_WITH_KEY}\SupportedTypes" ".bin" ""
  WriteRegStr HKLM "${OPEN_WITH_KEY}\shell\open\command" "" '"$INSTDIR\quindle.exe" "%1"'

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
  ${If} ${Errors}
    !insertmacro Fail "The Start-menu entry or the registry's entries cannot be written."
  ${EndIf}
  !insertmacro EndIfFailed
SectionEnd

; The programs' folder at the end of the PATH of every user, so that cutseq runs by its name in
; a new prompt; an entry that is there already stays and is left there on uninstall. NSIS holds
; a text of at most ${NSIS_MAX_STRLEN} characters: a longer PATH is left alone, as writing it back
; would cut it.
Section "Add cutseq to the PATH" AddToPath
  SetRegView 64
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $1 $0
  StrLen $2 $INSTDIR
  IntOp $1 $1 + $2
  ${If} $1 >= ${NSIS_MAX_STRLEN}
    DetailPrint "The PATH is too long to be changed here: add $INSTDIR to it yourself."
    Return
  ${EndIf}
  Push $0
  Call WithoutProgramsFolder
  Pop $1
  ${If} $1 != $0
    DetailPrint "$INSTDIR is on the PATH already."
    Return
  ${EndIf}
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${Else}
    StrCpy $0 "$0;$INSTDIR"
  ${EndIf}
  ClearErrors
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
  ${If} ${Errors}
    !insertmacro Fail "$INSTDIR cannot be added to the PATH."
  ${EndIf}
  !insertmacro EndIfFailed
  !insertmacro AnnounceEnvironment
SectionEnd

; Removes what the installer put in place.
Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  !insertmacro RemoveInstalled "un."
SectionEnd

; After the sections, whose indexes it uses.
Function .onInit
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/OBJECTS=" $ObjectsFile
  ${If} ${Errors}
    ClearErrors
    ReadRegStr $ObjectsFile HKLM "${SETTINGS_KEY}" "OrvaneObjIDFile"
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/NOPATH" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${AddToPath}
  ${EndIf}
  ${If} ${Silent}
    ; What the page would refuse.
    Push $ObjectsFile
    Call WhyNotObjectsFile
    Pop $1
    ${If} $1 != ""
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd
