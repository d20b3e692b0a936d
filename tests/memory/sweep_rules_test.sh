#!/usr/bin/env bash
# The memory sweep's rules, each shown to fire: the caps part of
# scripts/memory-sweep.sh is run on a build whose huedial-render is a
# stand-in that behaves as the real one with all the memory it wants and
# breaks one rule under a cap. The sweep must fail and name the break; on the
# stand-in that breaks nothing it must pass.
# Usage: sweep_rules_test.sh BUILD_DIR
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A cap the real tool renders under, so that each break is the stand-in's.
cap_mb=4096
# kind|what the stand-in does under a cap, after or instead of the real run|what the sweep must say
cases=(
  "none|true|"
  "other bytes|dd of=\"\$out\" bs=1 seek=100 count=1 conv=notrunc status=none <<<x|succeeds with other bytes than without a cap"
  "leftover|: >\"\$(dirname \"\$out\")/.\$(basename \"\$out\").Qx7bZk\"|leaves .out.png.Qx7bZk"
  "abort|echo 'huedial-render: cannot load the module' >&2; kill -ABRT \$\$|ends with status 134"
  "exit 3|echo 'huedial-render: cannot load the module' >&2; exit 3|ends with status 3"
  "written failure|echo 'huedial-render: not enough memory' >&2; exit 1|fails, yet writes out.png"
)
failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r kind act expected <<<"$entry"
  fake=$work/build-${kind// /-}
  mkdir -p "$fake/hosts/filter" "$fake/hosts/render"
  ln -s "$build/hosts/filter/huedial-filter" "$fake/hosts/filter/huedial-filter"
  ln -s "$build/hosts/huedial-pshost" "$build/hosts/huedial-aehost" "$fake/hosts/"
  cat >"$fake/hosts/render/huedial-render" <<STANDIN
#!/usr/bin/env bash
out=\${!#}
"$build/hosts/render/huedial-render" "\$@" || exit
[ "\$(ulimit -v)" = unlimited ] && exit 0
$act
STANDIN
  chmod +x "$fake/hosts/render/huedial-render"
  said=$(SWEEP_PARTS=caps SWEEP_TOOLS=huedial-render SWEEP_FROM_MB=$cap_mb SWEEP_TO_MB=$cap_mb \
    bash "$root/scripts/memory-sweep.sh" --short "$fake" 2>&1)
  status=$?
  printf '%s:\n%s\n' "$kind" "$said"
  if [ -z "$expected" ]; then
    if [ $status != 0 ]; then
      echo "FAILED: the sweep fails a stand-in that breaks nothing"
      failures=$((failures + 1))
    fi
  elif [ $status = 0 ] || [[ $said != *"huedial-render under $cap_mb MB: $expected"* ]]; then
    echo "FAILED: the sweep does not say \"$expected\""
    failures=$((failures + 1))
  fi
done
[ $failures = 0 ]
