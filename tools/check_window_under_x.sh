#!/usr/bin/env bash
# The window as a user meets it on a real X server: Xvfb, the openbox window manager, mouse and
# keys from xdotool, controls found through the accessibility bus (tools/x_window_probe.py).
# Run by hand on a built program; not part of CI. It builds and installs nothing.
#
#   tools/check_window_under_x.sh [OUT_DIR]
#
# The program is $DRELLOW_BUILD/program/drellow (default build/release). Pictures go to OUT_DIR
# (default: a new folder under /tmp). Prints PASS, FAIL or LOOK for each check; exits 1 when a
# check fails, 2 when something it needs is missing. Everything runs under LANG=C with a
# private home folder, so the user's options and documents are not touched.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${DRELLOW_BUILD:-build/release}
[[ $build == /* ]] || build=$root/$build
program=$build/program/drellow
probe=$root/tools/x_window_probe.py

missing=()
for tool in Xvfb:xvfb openbox:openbox xdotool:xdotool xwininfo:x11-utils import:imagemagick \
            convert:imagemagick dbus-launch:dbus-x11 soffice:libreoffice-writer; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi gir1.2-atspi-2.0 at-spi2-core)
if ((${#missing[@]})); then
  echo "needs: apt-get install $(printf '%s\n' "${missing[@]}" | sort -u | tr '\n' ' ')" >&2
  exit 2
fi
if [[ ! -x $program ]]; then
  echo "no program at $program: build it first (cmake --preset release && cmake --build build/release --target drellow)" >&2
  exit 2
fi

work=$(mktemp -d /tmp/drellow-x.XXXXXX)
out=$(realpath -m "${1:-$work/pictures}")
mkdir -p "$out" "$work/home/Documents" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime LANG=C LC_ALL=C
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM

pids=()
program_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work/home" "$work/runtime"
}
trap cleanup EXIT

display=
for n in $(seq 70 99); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  display=:$n
  break
done
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
sleep 1

failures=0
result() { # result PASS|FAIL|LOOK check what-was-seen
  printf '%-4s %s: %s\n' "$1" "$2" "$3"
  if [[ $1 == FAIL ]]; then failures=$((failures + 1)); fi
}
# verdict CONDITION-STATUS check pass-text fail-text
verdict() {
  if (($1 == 0)); then result PASS "$2" "$3"; else result FAIL "$2" "$4"; fi
}
p() { /usr/bin/python3 "$probe" "$@"; }
click() { xdotool mousemove "$1" "$2" click 1; }
# Waits up to $2 seconds (default 15) for a window whose title holds $1.
wait_window() {
  local tries=$(( ${2:-15} * 10 ))
  for _ in $(seq "$tries"); do p window "$1" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
wait_gone() {
  local tries=$(( ${2:-15} * 10 ))
  for _ in $(seq "$tries"); do p window "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}
main_title="Drellow 海绵城市设计计算"
# The X window of the main window (xdotool's name search takes no Chinese under LANG=C).
main_window_id() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
    [[ $(xdotool getwindowname "$id") == *"$main_title" ]] && { echo "$id"; return 0; }
  done
  return 1
}
activate_main() {
  local id
  id=$(main_window_id) && xdotool windowactivate --sync "$id" >/dev/null 2>&1
  sleep 0.3
}
start_program() {
  # From the work folder: whatever a dialog saves by a bare name stays there.
  (cd "$work" && exec "$program" "$@") >>"$work/program.log" 2>&1 &
  program_pid=$!
  wait_window "$main_title" 30 || { echo "the window did not appear (see $work/program.log)" >&2; exit 1; }
  sleep 1
  activate_main
}
stop_program() {
  [[ -n $program_pid ]] || return 0
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=
}

# The sample site, its first surface 3500 m2; and a site of 400 such zones for the book.
/usr/bin/python3 - "$root/samples/三分区示例.txt" "$work" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding="gbk").read()
text = text.replace("|0.9|1|6000|", "|0.9|1|3500|", 1)
open(sys.argv[2] + "/site.txt", "w", encoding="gbk", newline="").write(text)
head = [l for l in text.splitlines(True) if not re.match(r"\d+-", l)]
zone = [l.split("-", 1)[1] for l in text.splitlines(True) if l.startswith("1-")]
body = "".join(f"{i}-{l}" for i in range(1, 401) for l in zone)
head = [re.sub(r"=\d+$", "=400", l.rstrip("\r\n")) + l[len(l.rstrip("\r\n")):]
        if l.startswith("汇水分区数量") else l for l in head]
open(sys.argv[2] + "/big.txt", "w", encoding="gbk", newline="").write("".join(head) + body)
EOF

# --- the area cell: click, click again, type, Enter -------------------------------------------
start_program "$work/site.txt"
import -window root "$out/default-size.png"
if read -r x y < <(p cell "$main_title" 3500); then
  click "$x" "$y"; sleep 1
  click "$x" "$y"; sleep 1
  xdotool type --delay 80 4000; xdotool key Return; sleep 0.7
  seen=$(p cellat "$main_title" "$x" "$y")
  [[ $seen == 4000 ]]
  verdict $? two-click-edit "the cell holds $seen" "the cell holds '$seen', not 4000"
else
  result FAIL two-click-edit "no area cell holding 3500 on screen"
fi

stop_program

# --- the custom control-rate editor: click the current first cell, type at once, Enter -------
start_program "$work/site.txt"
rates=自定义年径流总量控制率
read -r x y < <(p button "$main_title" 自定义控制率) && click "$x" "$y"
if wait_window "$rates" 5 && read -r x y < <(p cellrc "$rates" 0 0 1); then
  first=$(p cellat "$rates" "$x" "$y")
  click "$x" "$y"; xdotool type --delay 120 58; xdotool key Return; sleep 0.8
  seen=$(p cellat "$rates" "$x" "$y" 2>/dev/null)
  import -window root "$out/custom-rates.png"
  if p window "$rates" >/dev/null 2>&1 && [[ $seen == 58 ]]; then
    result PASS fast-typing "the first rate went from $first to 58, the editor stayed open"
  else
    result FAIL fast-typing "the first cell shows '$seen' (was $first); editor open: $(p window "$rates" >/dev/null 2>&1 && echo yes || echo no)"
  fi
  read -r x y < <(p button "$rates" 取消) && click "$x" "$y"
  wait_gone "$rates" 5
else
  result FAIL fast-typing "the editor did not open"
fi

stop_program

# --- Qt's own texts under LANG=C: the file dialog of 工程另存为 --------------------------------
start_program "$work/site.txt"
xdotool key alt+f; sleep 0.5; xdotool key Down Down Down Return
if wait_window 工程另存为 5; then
  import -window root "$work/file-dialog.png"
  texts=$( { p buttons 工程另存为; p labels 工程另存为; } | grep -v '^$')
  latin=$(grep -v '[一-龥]' <<<"$texts" | tr '\n' ' ')
  [[ -z $latin && -n $texts ]]
  verdict $? qt-texts-file-dialog "$(tr '\n' ' ' <<<"$texts")" "not Chinese: ${latin:-no texts found}"
  # Qt's own question: the name of a file that is there already.
  xdotool type --delay 30 "$work/site.txt"; xdotool key Return; sleep 1
  box=$(p alert | grep -v '^dialog | 工程另存为 | 查找范围')
  import -window root "$work/overwrite-question.png"
  grep -q '[一-龥].*|.*[一-龥]' <<<"${box#*|}" && ! grep -q 'already\|Yes\|No\b' <<<"$box"
  verdict $? qt-texts-message-box "${box:-none}" "the overwrite question: ${box:-none shown}"
  [[ -n $box ]] && xdotool key Escape && sleep 0.5
  xdotool key Escape
  wait_gone 工程另存为 5
else
  result FAIL qt-texts-file-dialog "工程另存为 showed no dialog"
fi

stop_program

# --- closing with unsaved edits: Alt+F4, then the title bar's ×; 取消 keeps the window -------
close_check() { # close_check name how...
  local name=$1; shift
  start_program "$work/site.txt"
  # An unsaved edit: the first area becomes 3600.
  if read -r x y < <(p cell "$main_title" 3500); then
    click "$x" "$y"; xdotool type --delay 80 3600; xdotool key Return; sleep 0.5
  fi
  activate_main
  "$@"
  if wait_window 询问 5; then
    local buttons
    buttons=$(p buttons 询问 | tr '\n' '/')
    read -r x y < <(p button 询问 取消) && click "$x" "$y"
    sleep 1
    if p window "$main_title" >/dev/null 2>&1 && kill -0 "$program_pid" 2>/dev/null; then
      result PASS "$name" "asked (${buttons%/}); 取消 kept the window"
    else
      result FAIL "$name" "asked (${buttons%/}) but 取消 closed the window"
    fi
    [[ $buttons == 是/否/取消/ ]] || result FAIL "$name-buttons" "the question's buttons are ${buttons%/}"
  else
    result FAIL "$name" "closed or nothing asked: window there: $(p window "$main_title" >/dev/null 2>&1 && echo yes || echo no)"
  fi
  stop_program
}
close_by_cross() {
  local x y w h
  read -r x y w h < <(p window "$main_title") || return
  # openbox's close button: the right end of the title bar above the window.
  click $((x + w - 10)) $((y - 10))
}
close_check close-alt-f4 xdotool key alt+F4
close_check close-cross close_by_cross

# --- the results panel at the default size and at 1024x700 -----------------------------------
shot_results() { # shot_results file
  local x y w h
  import -window root "$work/screen.png"
  read -r x y w h < <(p grid "$main_title" 0)
  convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
start_program "$work/site.txt"
shot_results "$out/results-default.png"
id=$(main_window_id) && xdotool windowsize --sync "$id" 1024 700
sleep 1
shot_results "$out/results-1024x700.png"
import -window root "$out/1024x700.png"
answer=
if [[ -t 0 ]]; then
  echo "Look at $out/results-default.png and $out/results-1024x700.png."
  read -r -p "Is every label of the results panel whole in both? [y/n] " answer
fi
case $answer in
  y*|Y*) result PASS results-labels "whole at the default size and at 1024x700 (looked at)" ;;
  n*|N*) result FAIL results-labels "cut (looked at): $out/results-*.png" ;;
  *)     result LOOK results-labels "look at $out/results-default.png and $out/results-1024x700.png" ;;
esac
stop_program

# --- 终止 while the PDF copy of a 400-zone book is written ----------------------------------
docs=$HOME/Documents
start_program "$work/big.txt"
xdotool key alt+o; sleep 0.5; xdotool key Up Return; sleep 0.5   # 同时输出PDF on
activate_main
xdotool key alt+o; sleep 0.5; xdotool key Down Down Right; sleep 0.5; xdotool key Down Return
docx=
for _ in $(seq 1200); do
  docx=$(find "$docs" -name '*.docx' 2>/dev/null | head -1)
  [[ -n $docx ]] && break
  sleep 0.1
done
if [[ -z $docx ]]; then
  result FAIL stop-pdf-step "no book was written within two minutes"
else
  # The PDF step: the converter runs as a child of the program.
  for _ in $(seq 600); do pgrep -P "$program_pid" >/dev/null && break; sleep 0.05; done
  converter=$(pgrep -P "$program_pid" | tr '\n' ' ')
  sleep 0.5
  if [[ -z $converter ]]; then
    result FAIL stop-pdf-step "no converter process was seen after the book was written"
  elif ! read -r x y < <(p button '*' 终止); then
    result FAIL stop-pdf-step "no 终止 button while the PDF copy is made (the book had finished: $(ls "$docs" | tr '\n' ' '))"
  else
    started=$(date +%s.%N)
    click "$x" "$y"
    returned=
    for _ in $(seq 100); do
      if ! p button '*' 终止 >/dev/null 2>&1 && p window "$main_title" >/dev/null 2>&1; then
        returned=$(date +%s.%N); break
      fi
      sleep 0.05
    done
    sleep 3
    pdfs=$(find "$docs" -name '*.pdf' | tr '\n' ' ')
    left=
    for pid in $converter; do kill -0 "$pid" 2>/dev/null && left+="$pid "; done
    if [[ -z $returned ]]; then
      result FAIL stop-pdf-step "the progress window still stood 5 s after 终止"
    else
      took=$(awk "BEGIN{print $returned - $started}")
      awk "BEGIN{exit !($took < 1)}" && [[ -z $pdfs && -z $left ]]
      verdict $? stop-pdf-step "control back $(printf '%.2f' "$took") s after 终止, no PDF left, converter ended" \
        "control back after $(printf '%.2f' "$took") s; PDFs left: ${pdfs:-none}; converter still running: ${left:-no}"
    fi
  fi
  import -window root "$out/after-stop.png"
fi
stop_program

echo "pictures: $out; the program's output: $work/program.log"
((failures == 0))
