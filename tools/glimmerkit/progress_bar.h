// The one line a long command keeps on a terminal while it works: a bar,
// the count, the file at hand and about how long is left, drawn over itself
// at most ten times a second and gone when the work ends.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

enum class ProgressMode { kOnTerminal, kAlways, kNever };

// Whether a line goes to `fd` in `mode`: on a terminal only, unless forced.
bool ProgressShown(ProgressMode mode, int fd);

// The width of the terminal at `fd`; 80 when it says none.
int TerminalColumns(int fd);

class ProgressBar {
 public:
  // Seconds from any fixed moment.
  using Clock = std::function<double()>;
  static double SteadySeconds();

  // Draws to `out` when `shown`, for `total` items, in lines shorter than
  // `columns` so that the terminal never wraps one.
  ProgressBar(FILE* out, bool shown, int total, int columns, Clock clock = SteadySeconds);
  ~ProgressBar() { Finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Item `index` (from 0), named `name` (already fit for the terminal), is
  // begun; the line shows it unless it was drawn less than 0.1 s ago.
  void Show(int index, const std::string& name);
  // Clears the line, so that what is printed next starts on an empty one.
  void Finish();

  // The text of the line for item `index`, `elapsed` seconds after the start.
  std::string Line(int index, const std::string& name, double elapsed) const;

 private:
  FILE* out_;
  bool shown_;
  int total_;
  int columns_;
  Clock clock_;
  double start_;
  double drawn_ = -1;  // when the line was drawn last; -1: not yet
};
