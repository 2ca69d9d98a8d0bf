#include "tools/glimmerkit/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double kLeastInterval = 0.1;  // at most ten lines a second
constexpr int kBarWidth = 20;

// "about 40 s left", "about 3 min left", "about 1 h 5 min left".
std::string TimeLeft(double seconds) {
  long whole = std::lround(seconds);
  if (whole < 60) return "about " + std::to_string(std::max(1L, whole)) + " s left";
  if (whole < 90) return "about 1 min " + std::to_string(whole - 60) + " s left";
  long minutes = (whole + 30) / 60;
  if (minutes < 60) return "about " + std::to_string(minutes) + " min left";
  return "about " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min left";
}

}  // namespace

bool ProgressShown(ProgressMode mode, int fd) {
  return mode == ProgressMode::kAlways || (mode == ProgressMode::kOnTerminal && isatty(fd) == 1);
}

int TerminalColumns(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

double ProgressBar::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ProgressBar::ProgressBar(FILE* out, bool shown, int total, int columns, Clock clock)
    : out_(out), shown_(shown), total_(std::max(total, 1)), columns_(columns), clock_(std::move(clock)),
      start_(clock_()) {}

std::string ProgressBar::Line(int index, const std::string& name, double elapsed) const {
  int filled = index * kBarWidth / total_;
  std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                     std::to_string(index + 1) + "/" + std::to_string(total_);
  // The rate of the items done so far gives the time the rest take.
  std::string left = index > 0 && elapsed > 0 ? TimeLeft(elapsed / index * (total_ - index)) : "";
  if (long(line.size() + 2 + left.size()) >= columns_) left.clear();  // a narrow terminal: the name first
  // The name gets what the count and the estimate leave of the line, cut at
  // a character's start.
  long room = long(columns_) - 1 - long(line.size()) - 2 - (left.empty() ? 0 : long(left.size()) + 2);
  std::string shown = name;
  if (room < long(shown.size())) {
    size_t keep = room > 3 ? size_t(room - 3) : 0;
    while (keep > 0 && (static_cast<unsigned char>(shown[keep]) & 0xC0) == 0x80) --keep;
    shown = keep > 0 ? shown.substr(0, keep) + "..." : "";
  }
  if (!shown.empty()) line += "  " + shown;
  if (!left.empty()) line += "  " + left;
  return line;
}

void ProgressBar::Show(int index, const std::string& name) {
  if (!shown_) return;
  double now = clock_();
  if (drawn_ >= 0 && now - drawn_ < kLeastInterval) return;
  drawn_ = now;
  // Back to the line's start, the new text, the rest of the old one erased.
  fprintf(out_, "\r%s\033[K", Line(index, name, now - start_).c_str());
  fflush(out_);
}

void ProgressBar::Finish() {
  if (drawn_ < 0) return;
  fprintf(out_, "\r\033[K");
  fflush(out_);
  drawn_ = -1;
}
