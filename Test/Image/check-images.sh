#!/usr/bin/env bash
# Checks of the built driver images: PE32+ boot-service driver, RELEASE free of debug
# text, DEBUG carrying its assertion texts, and a rebuild from the same sources
# byte-identical.
#   check-images.sh SOURCE_DIR DEBUG_IMAGE_DIR RELEASE_IMAGE_DIR
set -u
source_dir=$1 debug_dir=$2 release_dir=$3
passed=0 failed=0
check () {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok   $name"
  else failed=$((failed + 1)); echo "FAIL $name"; fi
}
image=QuorIpmiResetToDefaultsDxe.efi

for dir in "$debug_dir" "$release_dir"; do
  check "$dir/$image is an EFI boot service driver" \
    bash -c "file '$dir/$image' | grep -q 'PE32+ executable (EFI boot service driver) x86-64'"
done

# Texts only a DEBUG image carries.
debug_texts=("ASSERT [%a] %a(%d): %a" "ASSERT_EFI_ERROR (Status = %r)" "Unable to locate QuorIpmiTransportProtocolGuid"
             "already installed in database" "QuorIpmiResetToDefaultsDxe.cpp")
for text in "${debug_texts[@]}"; do
  check "DEBUG image carries '$text'" bash -c "strings -a '$debug_dir/$image' | grep -qF '$text'"
  check "RELEASE image is free of '$text'" bash -c "! strings -a '$release_dir/$image' | grep -qF '$text'"
done
check "RELEASE image is free of source file names" bash -c "! strings -a '$release_dir/$image' | grep -qE '\\.(cpp|h)\\b'"

# Reproducible: a second build of the DEBUG preset elsewhere gives the same bytes.
rebuild=$(mktemp -d)
trap 'rm -rf "$rebuild"' EXIT
if cmake -S "$source_dir" -B "$rebuild" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/UefiToolchain.cmake" \
     -DQUOR_RELEASE=OFF >/dev/null && cmake --build "$rebuild" --target QuorIpmiResetToDefaultsDxe >/dev/null; then
  check "a rebuild in another folder is byte-identical" cmp -s "$debug_dir/$image" "$rebuild/images/$image"
else
  check "the rebuild succeeds" false
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
