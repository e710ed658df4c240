#!/usr/bin/env bash
# The engine and the machine link share only the layout folder: the link includes
# no header of the engine (nor of the windows or the command line), the engine none
# of the link, and the layout headers include nothing of ours but each other.
set -euo pipefail
src=$1/src
status=0
forbid() {
  local folder=$1 pattern=$2
  if hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)/" "$src/$folder"); then
    echo "$folder includes headers it must not:"; echo "$hits"; status=1
  fi
}
forbid link 'engine|gui|ui|cli'
forbid engine 'link|gui|ui|cli'
forbid layout 'engine|link|gui|ui|cli'
[ $status -eq 0 ] && echo "the engine and the link meet only in layout/"
exit $status
