# Sourced by the folder's launchers and install.sh (POSIX sh). Asks the system's own loader,
# without starting anything, whether it can start a program of this folder, and where it
# cannot, says in one sentence what the system lacks: the loader's own errors run to dozens
# of lines a player cannot act on. scripts/build-linux.sh writes in the versions the folder's
# files need.
quillmarch_needs_glibc=@GLIBC@
quillmarch_needs_gcc=@GCC@

# quillmarch_can_start PROGRAM: 0 when the loader finds everything PROGRAM needs; otherwise
# the sentence on standard error (and in a dialog where no terminal shows it), and 1.
quillmarch_can_start() {
  quillmarch_loader=/lib64/ld-linux-x86-64.so.2
  quillmarch_runtime=
  quillmarch_libraries=
  if [ ! -x "$quillmarch_loader" ]; then
    quillmarch_runtime="a 64-bit Linux system with glibc $quillmarch_needs_glibc or newer"
  else
    # What ldd shows, asked of the loader itself: ldd is a script some systems leave out.
    quillmarch_trace=$(LD_TRACE_LOADED_OBJECTS=1 LD_WARN=yes "$quillmarch_loader" "$1" 2>&1) ||
      true
    quillmarch_versions=$(printf '%s\n' "$quillmarch_trace" |
      sed -n 's/.*version .\([A-Z]*\)_[0-9.]*. not found.*/\1/p' | sort -u | tr '\n' ' ')
    quillmarch_missing=$(printf '%s\n' "$quillmarch_trace" |
      sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found$/\1/p' | sort -u | tr '\n' ' ')
    case " $quillmarch_versions" in
      *" GLIBC "*)
        quillmarch_glibc=$(getconf GNU_LIBC_VERSION 2>/dev/null | sed -n 's/^glibc //p')
        quillmarch_runtime="glibc $quillmarch_needs_glibc or newer (this system has ${quillmarch_glibc:-an older one})"
        ;;
    esac
    case " $quillmarch_versions $quillmarch_missing" in
      *" GLIBCXX "* | *" CXXABI "* | *" GCC "* | *" libstdc++.so.6 "* | *" libgcc_s.so.1 "*)
        quillmarch_runtime="${quillmarch_runtime:+$quillmarch_runtime and }the C++ runtime of GCC $quillmarch_needs_gcc or newer (libstdc++6, libgcc-s1)"
        ;;
    esac
    for quillmarch_library in $quillmarch_missing; do
      case $quillmarch_library in libstdc++.so.* | libgcc_s.so.*) continue ;; esac
      quillmarch_libraries="${quillmarch_libraries:+$quillmarch_libraries, }$quillmarch_library"
    done
  fi
  if [ -n "$quillmarch_runtime" ]; then
    quillmarch_lacks="$quillmarch_runtime${quillmarch_libraries:+, and the libraries $quillmarch_libraries}; Debian 12, Ubuntu 22.04, Linux Mint 21, Fedora 36 and later systems have these"
  elif [ -n "$quillmarch_libraries" ]; then
    quillmarch_lacks="these libraries, which its package manager installs: $quillmarch_libraries"
  else
    return 0
  fi
  quillmarch_sentence="Quillmarch cannot start on this system: it needs $quillmarch_lacks."
  echo "$quillmarch_sentence" >&2
  # Started from a file manager, nothing shows standard error: a dialog where one is at hand.
  if [ ! -t 2 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    if command -v zenity >/dev/null 2>&1; then
      zenity --error --no-markup --text="$quillmarch_sentence" >/dev/null 2>&1
    elif command -v kdialog >/dev/null 2>&1; then
      kdialog --error "$quillmarch_sentence" >/dev/null 2>&1
    elif command -v xmessage >/dev/null 2>&1; then
      # xmessage does not wrap: the sentence is folded at spaces into lines of 72 characters.
      printf '%s\n' "$quillmarch_sentence" | fold -s -w 72 | xmessage -center -file - >/dev/null 2>&1
    fi
  fi
  return 1
}
