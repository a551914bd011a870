#!/usr/bin/env bash
# Fails when the exe imports a DLL that is not one of Windows' KnownDLLs: the loader resolves a
# static import from the program's own folder before any code of ours can limit the search, so
# every other DLL must be delay-loaded (cmake/delay_load.cmake) or loaded at run time.
#   scripts/check_imports.sh path/to/program.exe
set -euo pipefail
exe=${1:?usage: $0 program.exe}
# HKLM\System\CurrentControlSet\Control\Session Manager\KnownDLLs on Windows 10 and 11.
known=" advapi32 clbcatq combase comdlg32 coml2 difxapi gdi32 gdiplus imagehlp imm32 kernel32
  msctf msvcrt normaliz nsi ole32 oleaut32 psapi rpcrt4 sechost setupapi shcore shell32 shlwapi
  user32 wldap32 ws2_32 ntdll kernelbase "
dump=$(x86_64-w64-mingw32-objdump -p "$exe")
imports=$(grep -E '^[[:space:]]*DLL Name:' <<<"$dump" | awk '{print tolower($3)}' | sed 's/\.dll$//' | sort -u)
[[ -n $imports ]] || { echo "check_imports: no import table read from $exe" >&2; exit 1; }
status=0
for dll in $imports; do
  # api-ms-win-* names are API sets, resolved by the loader itself and never from a folder.
  [[ $dll == api-ms-win-* ]] && continue
  if ! tr -s ' \n' '\n' <<<"$known" | grep -qxF "$dll"; then
    echo "check_imports: $exe imports $dll.dll, which is not a KnownDLL: delay-load it" >&2
    status=1
  fi
done
((status)) || echo "check_imports: $(wc -w <<<"$imports") imported DLLs, all KnownDLLs"
exit $status
