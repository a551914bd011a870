#!/usr/bin/env bash
# What a Windows user downloads (scripts/release.sh, run by the test command before this): the
# version resource, the zip unpacked and run, the installer run silently, the program started from
# its installed folder, the Uninstall key, and a silent uninstall that keeps the user's data.
source "$(dirname "$0")/lib.sh"

: "${SOFA_BUILD:=$E2E_ROOT/build/win}"
release="$(dirname "$SOFA_BUILD")/release"
version=$(head -n 1 "$E2E_ROOT/VERSION")
zip_file="$release/sofabay-$version-win64.zip"
setup="$release/sofabay-$version-setup.exe"
for f in "$zip_file" "$setup"; do
  [[ -f $f ]] || { fail "no $f (scripts/release.sh makes it)"; e2e_finish; }
done

# ---- the zip, and the version resource of the exe in it ----------------------------------------
unzip -q "$zip_file" -d "$E2E_TMP/unzipped"
app="$E2E_TMP/unzipped/Sofabay"
for f in sofabay.exe README.txt LICENSE-Exo2-font.txt assets/fonts/OFL.txt assets/images/logo.png \
  assets/fonts/Exo2.ttf assets/sounds/start.wav; do
  [[ -f $app/$f ]] || fail "the zip has no Sofabay/$f"
done
info=$(python3 "$E2E_ROOT/tests/e2e/read_version.py" "$app/sofabay.exe") || fail "no version resource"
for want in "ProductName=Sofabay" "FileVersion=$version" "ProductVersion=$version" \
  "fixed.FileVersion=$version.0" "fixed.ProductVersion=$version.0" "FileDescription=Sofabay game launcher" \
  "LegalCopyright=Copyright (C) 2026 the Sofabay developers"; do
  grep -qxF "$want" <<<"$info" || fail "version resource lacks $want: $info"
done
grep -q 'version="'"$version"'.0"' "$app/sofabay.exe" || fail "the manifest does not carry $version.0"
run_launcher "$app" --window --bench 2
[[ $RUN_STATUS == 0 ]] || fail "the unzipped program ended with $RUN_STATUS"
expect_line "$app/launcher.log" "^Sofabay $version \(built " "the unzipped program's first log line"

# ---- the installer -----------------------------------------------------------------------------
local_win=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null </dev/null | tr -d '\r')
local_unix=$(winepath -u "$local_win" 2>/dev/null </dev/null)
installed="$local_unix/Programs/Sofabay"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sofabay'
rm -rf "$installed"
timeout 120 wine "$setup" /S >/dev/null 2>&1 </dev/null || fail "the silent install ended with $?"
wait_for 30 test -f "$installed/uninstall.exe" || fail "nothing installed in $installed"
for f in sofabay.exe README.txt assets/fonts/Exo2-Bold.ttf assets/sounds/back.wav; do
  [[ -f $installed/$f ]] || fail "the installer did not install $f"
done
cmp -s "$installed/sofabay.exe" "$app/sofabay.exe" || fail "the installed exe differs from the zip's"
# The Start-menu shortcut, wherever this Wine puts the user's Programs folder.
programs_win=$(wine cmd /c echo %APPDATA% 2>/dev/null </dev/null | tr -d '\r')
shortcut="$(winepath -u "$programs_win" 2>/dev/null </dev/null)/Microsoft/Windows/Start Menu/Programs/Sofabay.lnk"
[[ -f $shortcut ]] || fail "no Start-menu shortcut at $shortcut"

values=$(wine reg query "$key" 2>/dev/null </dev/null | tr -d '\r')
echo "$values" >"$E2E_OUT/uninstall-key.txt"
inst_win="${local_win}\\Programs\\Sofabay"
while IFS='|' read -r name type value; do
  grep -Eq "^ +$name +$type +$value\$" <<<"$values" || fail "Uninstall key: no $name $type $value in: $values"
done <<EOT
DisplayName|REG_SZ|Sofabay
DisplayVersion|REG_SZ|${version//./\\.}
Publisher|REG_SZ|Sofabay
DisplayIcon|REG_SZ|${inst_win//\\/\\\\}\\\\sofabay\.exe,0
UninstallString|REG_SZ|"${inst_win//\\/\\\\}\\\\uninstall\.exe"
EstimatedSize|REG_DWORD|0x[0-9a-f]+
EOT

# The installed program keeps its data beside itself (the folder is the user's own).
run_launcher "$installed" --window --bench 2
[[ $RUN_STATUS == 0 ]] || fail "the installed program ended with $RUN_STATUS"
data_win=${inst_win//\\//}
grep -qF "its data $data_win, windowed" "$installed/launcher.log" ||
  fail "the installed program keeps its data elsewhere than $data_win: $(head -n 1 "$installed/launcher.log")"
# The user's data as the program leaves it.
printf 'sounds=off\n' >"$installed/settings.txt"
printf 'fav steam:70\n' >"$installed/marks.txt"
printf 'steam:70 3600\n' >"$installed/playtime.txt"
printf 'cache\n' >"$installed/library.cache"

# ---- the uninstaller: it copies itself away and returns, so wait for the files to go -------------
timeout 120 wine "$installed/uninstall.exe" /S >/dev/null 2>&1 </dev/null || fail "the silent uninstall ended with $?"
wait_for 30 bash -c "[[ ! -e '$installed/uninstall.exe' && ! -e '$installed/sofabay.exe' ]]" ||
  fail "the uninstaller left its program files"
for f in assets README.txt LICENSE-Exo2-font.txt; do [[ -e $installed/$f ]] && fail "the uninstaller left $f"; done
[[ -e $shortcut ]] && fail "the uninstaller left the Start-menu shortcut"
for f in settings.txt marks.txt playtime.txt library.cache launcher.log; do
  [[ -f $installed/$f ]] || fail "the uninstaller removed the user's $f"
done
wine reg query "$key" >/dev/null 2>&1 </dev/null && fail "the Uninstall key is still there"
ls -la "$installed" >"$E2E_OUT/after-uninstall.txt" 2>&1 || true

# ---- the same bytes again from the same build --------------------------------------------------
before=$(cd "$release" && sha256sum "$(basename "$zip_file")" "$(basename "$setup")")
bash "$E2E_ROOT/scripts/release.sh" --package-only >"$E2E_OUT/repackage.txt" 2>&1 || fail "repackaging failed"
after=$(cd "$release" && sha256sum "$(basename "$zip_file")" "$(basename "$setup")")
[[ $before == "$after" ]] || fail "packaging the same build twice gave other bytes: $before / $after"
e2e_finish
