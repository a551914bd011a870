#!/usr/bin/env bash
# Prints the include graph between the folders of src/ (who includes whom, and how many times)
# and fails when a folder includes one of a higher layer. The layers are the table below.
# Usage: scripts/layers.sh [SRC]   (src/ of this tree by default)
set -euo pipefail

# The layers, lowest first; folders on one line are peers and may include one another. "main" is
# the files directly in src/ (the entry point).
LAYERS=(
  "platform"
  "library state emulation art"
  "draw input"
  "play"
  "screens"
  "core"
  "main"
)
# Headers that any folder may include, whatever their layer.
ANYWHERE=(core/log.h)
# Files that the build's targets place in another layer than their folder's: "PATH=FOLDER", PATH
# without its extension (both the .h and the .cpp), FOLDER the one whose layer it takes.
# core/log (sofa_base) sits just above the platform: any folder may include it, and it only the platform.
# core/sound sits with draw and input (sofa_io): the launch plays "start", the screens their moves.
# core/pc and core/build_settings sit in the model (sofa_model): the PC actions and the update notice.
PLACED=(core/sound=draw core/log=platform core/pc=art core/build_settings=platform)

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SRC=$(cd "${1:-$ROOT/src}" && pwd)

declare -A rank=()
for i in "${!LAYERS[@]}"; do
  for folder in ${LAYERS[$i]}; do rank[$folder]=$i; done
done
declare -A anywhere=() placed=()
for h in "${ANYWHERE[@]}"; do anywhere[$h]=1; done
for p in "${PLACED[@]+"${PLACED[@]}"}"; do placed[${p%%=*}]=${p#*=}; done

# The folder whose layer a file under src/ takes (in LAYER_OF): where PLACED puts it, else its own.
layer_of() {
  local stem=${1%.*}
  if [[ -n ${placed[$stem]+x} ]]; then LAYER_OF=${placed[$stem]}; else folder_of "$1"; LAYER_OF=$FOLDER; fi
}

# The folder of a path under src/ (in FOLDER): its first part, or "main" for a file directly in src/.
folder_of() {
  case $1 in
    */*) FOLDER=${1%%/*} ;;
    *) FOLDER=main ;;
  esac
}

# "a/./b/../c" as "a/c" (in NORMAL), without a process per include.
normalise() {
  local part out=()
  IFS=/ read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    case $part in
      "" | .) ;;
      ..) ((${#out[@]})) && unset 'out[${#out[@]}-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  NORMAL=/$(IFS=/; echo "${out[*]}")
}

declare -A count=() upward=()
back=()
unknown=()
while IFS= read -r -d '' file; do
  rel=${file#"$SRC"/}
  folder_of "$rel"
  from=$FOLDER
  layer_of "$rel"
  from_layer=$LAYER_OF
  dir=${file%/*}
  n=0
  while IFS= read -r line; do
    n=$((n + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    inc=${BASH_REMATCH[1]}
    # As the compiler looks: beside the including file first, then from src/.
    if [[ -f $dir/$inc ]]; then
      normalise "$dir/$inc"
    elif [[ -f $SRC/$inc ]]; then
      normalise "$SRC/$inc"
    else
      continue  # a system or third-party header (stb)
    fi
    [[ $NORMAL == "$SRC"/* ]] || continue
    target=${NORMAL#"$SRC"/}
    folder_of "$target"
    to=$FOLDER
    layer_of "$target"
    to_layer=$LAYER_OF
    [[ $from == "$to" && $from_layer == "$to_layer" ]] && continue
    count["$from -> $to"]=$((${count["$from -> $to"]:-0} + 1))
    for f in "$from_layer" "$to_layer"; do
      [[ -n ${rank[$f]+x} ]] || unknown+=("$f")
    done
    if [[ -n ${rank[$from_layer]+x} && -n ${rank[$to_layer]+x} && -z ${anywhere[$target]+x} ]] &&
      ((rank[$to_layer] > rank[$from_layer])); then
      back+=("$rel:$n: $from includes $target")
      upward["$from -> $to"]=$((${upward["$from -> $to"]:-0} + 1))
    fi
  done <"$file"
done < <(find "$SRC" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)

echo "include graph of $SRC (folder -> folder: include lines):"
if ((${#count[@]})); then
  for edge in "${!count[@]}"; do
    mark=
    [[ -n ${upward[$edge]+x} ]] && mark="  (${upward[$edge]} upward)"
    printf '  %s: %d%s\n' "$edge" "${count[$edge]}" "$mark"
  done | sort
fi

status=0
if ((${#unknown[@]})); then
  echo "folders not in the table of layers: $(printf '%s\n' "${unknown[@]}" | sort -u | tr '\n' ' ')"
  status=1
fi
if ((${#back[@]})); then
  echo "${#back[@]} include(s) of a higher layer:"
  printf '  %s\n' "${back[@]}"
  status=1
else
  echo "layers: no folder includes one above it"
fi
exit $status
