// The photos a package and its photo set show, each counted once: the last
// member of a set is filled up with the set's first photos, so counting its
// slots would count those twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

#include "tools/glimmerkit/package_inspector.h"

class DistinctPictures {
 public:
  // Counts the pictures of the package `data`, whose report is `report`,
  // that no package added before holds byte for byte.
  void Add(const uint8_t* data, size_t size, const PackageReport& report);
  size_t count() const { return seen_.size() + unknown_; }

 private:
  // A picture by its length and the hash of its bytes.
  std::set<std::pair<size_t, size_t>> seen_;
  size_t unknown_ = 0;  // pictures whose end is not known
};
