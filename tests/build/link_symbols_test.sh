#!/usr/bin/env bash
# libdravikon.so takes nothing from the program: every C++ symbol it leaves to the
# loader is the C++ runtime's (std::, operator new and delete, the ABI's type
# information). A call into the engine would show here as one of the engine's names,
# also in builds that cannot link the library with -z defs.
set -euo pipefail
lib=$1
names=$(nm -D --undefined-only "$lib" | awk '{print $2}' | sed 's/@.*//' | grep '^_Z' | c++filt)
stray=$(grep -vE '^(std::|operator (new|delete)(\[\])?\(|(typeinfo|vtable|VTT) for (std::|__cxxabiv1::))' <<<"$names" || true)
if [ -n "$stray" ]; then
  echo "libdravikon.so needs symbols that are not the C++ runtime's:"; echo "$stray"; exit 1
fi
echo "libdravikon.so needs $(wc -l <<<"$names") C++ runtime symbols and nothing of the program"
