#!/usr/bin/env bash
# Every program of the Windows build imports only DLLs that come with
# Windows: the C++ runtime, threads, libgcrypt and libgpg-error are linked
# in statically, so zekvpn.exe runs on a machine where nothing was installed.
# Usage: chi_dll_he_thong_test.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
allowed=" advapi32.dll bcrypt.dll crypt32.dll gdi32.dll iphlpapi.dll kernel32.dll msvcrt.dll
  mswsock.dll ntdll.dll ole32.dll oleaut32.dll rpcrt4.dll secur32.dll shell32.dll shlwapi.dll
  user32.dll userenv.dll version.dll ws2_32.dll "
status=0
for exe in "$@"; do
  while read -r dll; do
    lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
    if [[ $allowed != *" $lower"[[:space:]]* ]]; then
      echo "FAIL: $(basename "$exe") imports $dll" >&2
      status=1
    fi
  done < <("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
[[ $status == 0 ]] && echo "ok: $# programs"
exit $status
