/*
 * Reads the --order and --minutes values into a PhotoSetChoicesGiven, flagging which ones were
 * given, and puts choices into words. StoreChoicesGiven then lays only the flagged values over the
 * saver's current stored choices and writes the result back, so an option left out keeps its
 * stored value.
 */
#include "tools/glimmerkit/photo_set_options.h"

#include <string>

bool ParseSetOrder(const std::string& text, PhotoSetChoicesGiven* given, std::string* error) {
  if (text == "in-turn") given->values.order = PhotoSetOrder::InTurn;
  else if (text == "shuffled") given->values.order = PhotoSetOrder::Shuffled;
  else return *error = "--order takes in-turn or shuffled, not '" + text + "'", false;
  given->order = true;
  return true;
}

bool ParseSetMinutes(const std::string& text, PhotoSetChoicesGiven* given, std::string* error) {
  // Only one or two plain digits pass, so stoul cannot throw; a sign, a space, "" or "100" gives
  // 0, which the range check rejects. "07" is read as 7.
  bool digits = !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
  DWORD minutes = digits ? DWORD(std::stoul(text)) : 0;
  if (minutes < 1 || minutes > kPhotoSetMaxMinutes)
    return *error = "--minutes takes a whole number from 1 to " + std::to_string(kPhotoSetMaxMinutes) + ", not '" +
                    text + "'",
           false;
  given->values.minutes = minutes;
  given->minutes = true;
  return true;
}

std::string DescribeChoices(const PhotoSetChoices& choices) {
  // Shuffled with 1 minute gives "shuffled, 1 minute a member".
  return std::string(choices.order == PhotoSetOrder::Shuffled ? "shuffled" : "in turn") + ", " +
         std::to_string(choices.minutes) + (choices.minutes == 1 ? " minute" : " minutes") + " a member";
}

bool StoreChoicesGiven(const std::string& saverName, const PhotoSetChoicesGiven& given, PhotoSetChoices* stored,
                       std::string* error) {
  *stored = ReadPhotoSetChoices(saverName.c_str());
  if (given.order) stored->order = given.values.order;
  if (given.minutes) stored->minutes = given.values.minutes;
  // On failure, `stored` still holds the merged choices that were not saved.
  LONG status = StorePhotoSetChoices(saverName.c_str(), *stored);
  if (status != ERROR_SUCCESS)
    return *error = "cannot store the choices of " + saverName + " in its settings (error " + std::to_string(status) +
                    ")",
           false;
  return true;
}
