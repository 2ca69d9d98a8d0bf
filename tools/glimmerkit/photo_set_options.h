// The options by which a person chooses how a saver shows its photo set,
// `--order in-turn|shuffled` and `--minutes N`, taken by `glimmerkit set`
// and `glimmerkit install`, and stored in the saver's settings key.
#pragma once

#include <string>

#include "host/photo_set_choices.h"

struct PhotoSetChoicesGiven {
  bool order = false, minutes = false;  // which of them an option gave
  PhotoSetChoices values;
  bool any() const { return order || minutes; }
};

// Reads the value of --order or --minutes into `given`; false with `error`
// naming what is allowed.
bool ParseSetOrder(const std::string& text, PhotoSetChoicesGiven* given, std::string* error);
bool ParseSetMinutes(const std::string& text, PhotoSetChoicesGiven* given, std::string* error);

// "in turn, 1 minute a member" and the like.
std::string DescribeChoices(const PhotoSetChoices& choices);

// Stores what was given over what the saver whose settings key is
// `saverName` (its package's name) has now; the choices kept in `stored`.
bool StoreChoicesGiven(const std::string& saverName, const PhotoSetChoicesGiven& given, PhotoSetChoices* stored,
                       std::string* error);
