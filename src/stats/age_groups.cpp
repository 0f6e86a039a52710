/*
 * Builds age groups from a run's edges, sorted and without duplicates, and answers from them which
 * ages a group spans and which group an age falls in.
 */
#include "stats/age_groups.h"

#include <algorithm>
#include <vector>

namespace kestrl::stats {

std::optional<AgeGroups> AgeGroups::fromEdges(std::span<const int> edges) {
  std::vector<int> sorted(edges.begin(), edges.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (!sorted.empty() && (sorted.front() < 0 || sorted.back() > kOldestEdge)) return std::nullopt;
  AgeGroups groups;
  groups.closedBelow_ = !sorted.empty() && sorted.front() == 0;
  if (groups.closedBelow_) sorted.erase(sorted.begin());
  if (sorted.size() > groups.edges_.size()) return std::nullopt;
  // The default constructor has filled in eleven edges; any left behind the new ones would make
  // operator== tell equal groups apart.
  groups.edges_ = {};
  std::copy(sorted.begin(), sorted.end(), groups.edges_.begin());
  groups.count_ = static_cast<int>(sorted.size()) + 1;
  groups.fillWholeAges();
  return groups;
}

std::optional<int> AgeGroups::lowest(int k) const {
  if (k == 0) return closedBelow_ ? std::optional<int>(0) : std::nullopt;
  return edges_[static_cast<std::size_t>(k - 1)];
}

std::optional<int> AgeGroups::highest(int k) const {
  if (k + 1 >= count_) return std::nullopt;
  return edges_[static_cast<std::size_t>(k)] - 1;
}

int AgeGroups::groupOf(float age) const {
  int group = 0;
  // NaN is below no edge, so it ends in the oldest group; with edges 10 and 15, an age of 10.0
  // stops at group 1.
  while (group + 1 < count_ &&
         !(age < static_cast<float>(edges_[static_cast<std::size_t>(group)]))) {
    ++group;
  }
  return group;
}

bool AgeGroups::operator==(const AgeGroups& other) const {
  return count_ == other.count_ && edges_ == other.edges_ && closedBelow_ == other.closedBelow_;
}

}  // namespace kestrl::stats
