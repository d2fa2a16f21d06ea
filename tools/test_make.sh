#!/bin/sh
# The Makefile's targets on a machine that lacks a package: make run, make test and make deps
# install it with apt-get; every other target names it, says how to install it and fails
# before it builds anything, and never runs apt-get. Then make run's build: the three
# programs and the sample font, without the tests.
set -eu
cd "$(dirname "$0")/.."
MAKE=${MAKE:-make}
root=$(mktemp -d "${TMPDIR:-/tmp}/kdj-make.XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() {
  echo "test-make: $*" >&2
  exit 1
}

# dpkg-query says libsdl2-dev and clang-format are not installed (make format needs only the
# second); apt-get, sudo and cmake only say they ran.
missing=libsdl2-dev
fake=$root/bin
mkdir "$fake"
real_dpkg_query=$(command -v dpkg-query)
cat >"$fake/dpkg-query" <<EOF
#!/bin/sh
for word; do case \$word in $missing | clang-format) exit 1 ;; esac; done
exec $real_dpkg_query "\$@"
EOF
for tool in apt-get sudo cmake; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/ran.txt"\n' "$tool" "$root" >"$fake/$tool"
done
chmod +x "$fake"/*
run_make() {
  rm -f "$root/ran.txt"
  status=0
  env PATH="$fake:$PATH" $MAKE --no-print-directory "$@" >"$root/out.txt" 2>&1 || status=$?
  ran=$(cat "$root/ran.txt" 2>/dev/null || true)
}

for target in "" build install deb web bench format test-unit test-asan test-web fuzz \
  test-install test-deb build-asan build-fuzz build-run; do
  run_make $target
  package=$missing
  [ "$target" != format ] || package=clang-format
  [ $status != 0 ] || fail "make $target went on without $package"
  [ -z "$ran" ] || fail "make $target ran: $ran"
  grep -q "missing packages:.* $package" "$root/out.txt" &&
    grep -q "install them with: sudo apt-get install.* $package" "$root/out.txt" ||
    fail "make $target does not name $package: $(cat "$root/out.txt")"
done
for target in deps run test; do
  run_make $target
  case $ran in *"apt-get install -y -qq $missing"*) ;; *) fail "make $target ran: $ran" ;; esac
  case $ran in *cmake*) fail "make $target built while $missing is missing: $ran" ;; esac
  # The fake apt-get installed nothing: what follows names the package and stops.
  [ $target = deps ] || [ $status != 0 ] || fail "make $target went on without $missing"
done

# make run's build, in a folder of its own.
build=build-make-test
rm -rf "$build"
$MAKE --no-print-directory build-run RUN_BUILD=$build >"$root/out.txt" 2>&1 ||
  fail "make build-run: $(tail -n 20 "$root/out.txt")"
version=$(sed -n 's/^project(kdj VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for program in kdj kdj-replay kdj-font; do
  out=$("$build/$program" --version) || fail "$build/$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
done
"$build/kdj-font" check "$build/SAMPLE16.FNT" >/dev/null || fail "the sample font is not sound"
tests=$(find "$build" -maxdepth 1 -name 'test_*' -type f -perm -u+x)
[ -z "$tests" ] || fail "make run built tests: $tests"
rm -rf "$build"
echo "test-make: the targets' package checks and make run's build: passed"
