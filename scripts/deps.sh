# What the scripts share (they source this file): the Debian packages the build,
# the tests and the tools need, the program built when missing, its window.
TARNEX_PACKAGES=(
  g++ clang libclang-rt-dev cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
  libssl-dev libisal-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core
)

# What scripts/a11y-check needs besides: the accessibility bus and its Python bindings.
TARNEX_A11Y_PACKAGES=(at-spi2-core python3-pyatspi dbus)

# install_deps [package...]: the given packages, or TARNEX_PACKAGES.
install_deps() {
  local wanted=("$@") missing=()
  [ $# -gt 0 ] || wanted=("${TARNEX_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# program_path: the program of TARNEX_BUILD_DIR (build/test by default), built
# first when it is not there, with what the build needs installed.
program_path() {
  local build=${TARNEX_BUILD_DIR:-build/test}
  install_deps >&2
  if [ ! -x "$build/tarnex" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    cmake --build "$build" --target tarnex --parallel "${TARNEX_JOBS:-$(nproc)}" >&2
  fi
  realpath "$build/tarnex"
}

# tarnex_window PID: the id of the program's visible window "Tarnex", waited for
# up to 20 s; nothing when none shows or the program ends first.
tarnex_window() {
  local pid=$1 window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Tarnex$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "$window"
}
