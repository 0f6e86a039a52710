#include "names/short_names.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/ascii.h"

namespace kestrl::names {

namespace {

constexpr std::size_t kNameLength = 8;
constexpr std::size_t kExtensionLength = 3;

// 8.3 by length: at most eight characters before the first dot and three
// after it. The emulator counts the dots after the first one as characters.
bool fitsByLength(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= kNameLength;
  return dot <= kNameLength && name.size() - dot - 1 <= kExtensionLength;
}

bool needsShortName(std::string_view name) {
  return name.find(' ') != std::string_view::npos || !fitsByLength(name);
}

// The name the short name is made from and numbered by: upper case, without
// blanks, and without leading dots when it is still too long for 8.3.
std::string baseOf(std::string_view name) {
  std::string base;
  for (char c : name) {
    if (c != ' ') base += text::asciiUpper(c);
  }
  if (!fitsByLength(base)) base.erase(0, base.find_first_not_of('.'));
  return base;
}

int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The base's own part before its dot, at most eight: what the emulator's
// comparison with a short name given before depends on, besides that name.
std::size_t ownPartOf(std::string_view base) {
  return std::min(std::min(base.find('.'), base.size()), kNameLength);
}

// How many characters the emulator compares a base whose own part is
// `ownPart` long with `given` on: as many as stand before the "~" there, or
// the own part less the room of that name's number, whichever is more; all
// of them (npos) when `given` has no "~".
std::size_t comparedLength(std::string_view given, std::size_t ownPart) {
  const std::size_t tilde = given.find('~');
  if (tilde == std::string_view::npos) return std::string_view::npos;
  const std::size_t numberEnd = std::min(given.find('.', tilde), given.size());
  const std::size_t numberSize = numberEnd - tilde;
  return std::max(tilde, ownPart > numberSize ? ownPart - numberSize : 0);
}

// How the emulator compares a name it numbers with a short name given
// before, on comparedLength() characters of each.
int compareWithGiven(std::string_view base, std::string_view given) {
  const std::size_t count = comparedLength(given, ownPartOf(base));
  if (count == std::string_view::npos) return compareBytes(base, given);
  return compareBytes(base.substr(0, std::min(count, base.size())),
                      given.substr(0, std::min(count, given.size())));
}

// The short names given so far in byte order, as the emulator keeps them,
// in a balanced tree that counts each subtree, so that the emulator's
// halving by positions is followed exactly, in log time per step.
//
// The emulator takes the number of the last of the names that compare equal
// with the base one after another from where its halving found one. Whether
// a given name compares equal depends on the base only through its own
// part's length (0 to 8) and its first characters: it does when the base
// begins with the name's compared characters, or (when the name is shorter
// than its compared length) when the base is that name itself. Each subtree
// keeps, per own-part length in use, what every name in it asks of a base,
// so that the end of such a run is found by descending the tree rather than
// by walking the run.
class GivenNames {
 public:
  // `ownParts`: the own-part lengths of the bases to be numbered.
  GivenNames(std::vector<std::size_t> ownParts, std::size_t capacity)
      : ownParts_(std::move(ownParts)) {
    nodes_.reserve(capacity);
    demands_.reserve(capacity * ownParts_.size());
  }

  // The number the emulator gives the next name: it looks by halving
  // through the names given so far, in byte order, for one that compares
  // equal, takes the last equal one that follows it, and goes one past that
  // one's number; an equal one that the halving passes by is not seen, as in
  // the emulator.
  int nextNumber(std::string_view base) const;
  // Puts `name` after every name that is not greater than it, as the
  // emulator inserts a new short name.
  void add(std::string name, int number);

 private:
  // What a name, or every name of a subtree, asks of a base: to begin with
  // `prefix` (the first `prefixLength` characters of node `prefixNode`'s
  // name) and to be `whole` (likewise); -1: nothing. `possible` is false
  // when no base could meet every demand at once.
  struct Demand {
    std::int32_t prefixNode = -1;
    std::int32_t prefixLength = 0;
    std::int32_t wholeNode = -1;
    std::int32_t wholeLength = 0;
    bool possible = true;
  };
  struct Node {
    std::string name;
    int number = 0;
    std::int32_t left = -1;
    std::int32_t right = -1;
    std::int32_t size = 1;
    std::int32_t height = 1;
  };

  std::string_view viewOf(std::int32_t node, std::int32_t length) const {
    return std::string_view(nodes_[static_cast<std::size_t>(node)].name)
        .substr(0, static_cast<std::size_t>(length));
  }
  Demand& demandOf(std::int32_t node, std::size_t slot) {
    return demands_[static_cast<std::size_t>(node) * ownParts_.size() + slot];
  }
  const Demand& demandOf(std::int32_t node, std::size_t slot) const {
    return demands_[static_cast<std::size_t>(node) * ownParts_.size() + slot];
  }
  std::size_t slotOf(std::size_t ownPart) const {
    return static_cast<std::size_t>(std::find(ownParts_.begin(), ownParts_.end(), ownPart) -
                                    ownParts_.begin());
  }
  std::int32_t sizeOf(std::int32_t node) const {
    return node < 0 ? 0 : nodes_[static_cast<std::size_t>(node)].size;
  }
  std::int32_t heightOf(std::int32_t node) const {
    return node < 0 ? 0 : nodes_[static_cast<std::size_t>(node)].height;
  }
  Demand ownDemand(std::int32_t node, std::size_t ownPart) const;
  Demand joined(const Demand& a, const Demand& b) const;
  bool meets(std::string_view base, const Demand& demand) const;
  void update(std::int32_t node);
  std::int32_t rotateLeft(std::int32_t node);
  std::int32_t rotateRight(std::int32_t node);
  std::int32_t balanced(std::int32_t node);
  std::int32_t inserted(std::int32_t node, std::int32_t added);
  const Node& at(std::int32_t position) const;
  // The first position from `from` on whose name does not compare equal
  // with `base`, or the number of names when every one does.
  std::int32_t firstUnequal(std::int32_t node, std::int32_t offset, std::int32_t from,
                            std::string_view base, std::size_t slot) const;

  std::vector<std::size_t> ownParts_;
  std::vector<Node> nodes_;
  std::vector<Demand> demands_;  // per node, then per own-part length
  std::int32_t root_ = -1;
};

GivenNames::Demand GivenNames::ownDemand(std::int32_t node, std::size_t ownPart) const {
  const std::string& name = nodes_[static_cast<std::size_t>(node)].name;
  const std::size_t count = comparedLength(name, ownPart);
  Demand demand;
  if (count != std::string_view::npos && count <= name.size()) {
    demand.prefixNode = node;
    demand.prefixLength = static_cast<std::int32_t>(count);
  } else {
    // Fewer characters than are compared: only the name itself compares equal.
    demand.wholeNode = node;
    demand.wholeLength = static_cast<std::int32_t>(name.size());
  }
  return demand;
}

GivenNames::Demand GivenNames::joined(const Demand& a, const Demand& b) const {
  if (!a.possible || !b.possible) return {-1, 0, -1, 0, false};
  Demand both = a;
  if (b.prefixNode >= 0) {
    if (both.prefixNode < 0) {
      both.prefixNode = b.prefixNode;
      both.prefixLength = b.prefixLength;
    } else {
      // Two prefixes can both begin a base only when one begins the other.
      const bool longer = b.prefixLength > both.prefixLength;
      const std::string_view large = longer ? viewOf(b.prefixNode, b.prefixLength)
                                            : viewOf(both.prefixNode, both.prefixLength);
      const std::string_view small = longer ? viewOf(both.prefixNode, both.prefixLength)
                                            : viewOf(b.prefixNode, b.prefixLength);
      if (!large.starts_with(small)) return {-1, 0, -1, 0, false};
      if (longer) {
        both.prefixNode = b.prefixNode;
        both.prefixLength = b.prefixLength;
      }
    }
  }
  if (b.wholeNode >= 0) {
    if (both.wholeNode >= 0 &&
        viewOf(both.wholeNode, both.wholeLength) != viewOf(b.wholeNode, b.wholeLength)) {
      return {-1, 0, -1, 0, false};
    }
    both.wholeNode = b.wholeNode;
    both.wholeLength = b.wholeLength;
  }
  if (both.wholeNode >= 0 && both.prefixNode >= 0 &&
      !viewOf(both.wholeNode, both.wholeLength)
           .starts_with(viewOf(both.prefixNode, both.prefixLength))) {
    return {-1, 0, -1, 0, false};
  }
  return both;
}

bool GivenNames::meets(std::string_view base, const Demand& demand) const {
  if (!demand.possible) return false;
  if (demand.prefixNode >= 0 && !base.starts_with(viewOf(demand.prefixNode, demand.prefixLength))) {
    return false;
  }
  return demand.wholeNode < 0 || base == viewOf(demand.wholeNode, demand.wholeLength);
}

void GivenNames::update(std::int32_t node) {
  Node& n = nodes_[static_cast<std::size_t>(node)];
  n.size = 1 + sizeOf(n.left) + sizeOf(n.right);
  n.height = 1 + std::max(heightOf(n.left), heightOf(n.right));
  for (std::size_t slot = 0; slot < ownParts_.size(); ++slot) {
    Demand demand = ownDemand(node, ownParts_[slot]);
    if (n.left >= 0) demand = joined(demandOf(n.left, slot), demand);
    if (n.right >= 0) demand = joined(demand, demandOf(n.right, slot));
    demandOf(node, slot) = demand;
  }
}

std::int32_t GivenNames::rotateLeft(std::int32_t node) {
  const std::int32_t top = nodes_[static_cast<std::size_t>(node)].right;
  nodes_[static_cast<std::size_t>(node)].right = nodes_[static_cast<std::size_t>(top)].left;
  nodes_[static_cast<std::size_t>(top)].left = node;
  update(node);
  update(top);
  return top;
}

std::int32_t GivenNames::rotateRight(std::int32_t node) {
  const std::int32_t top = nodes_[static_cast<std::size_t>(node)].left;
  nodes_[static_cast<std::size_t>(node)].left = nodes_[static_cast<std::size_t>(top)].right;
  nodes_[static_cast<std::size_t>(top)].right = node;
  update(node);
  update(top);
  return top;
}

// An AVL tree: the heights of a node's two subtrees differ by one at most.
std::int32_t GivenNames::balanced(std::int32_t node) {
  update(node);
  Node& n = nodes_[static_cast<std::size_t>(node)];
  const std::int32_t lean = heightOf(n.left) - heightOf(n.right);
  if (lean > 1) {
    const Node& left = nodes_[static_cast<std::size_t>(n.left)];
    if (heightOf(left.left) < heightOf(left.right)) n.left = rotateLeft(n.left);
    return rotateRight(node);
  }
  if (lean < -1) {
    const Node& right = nodes_[static_cast<std::size_t>(n.right)];
    if (heightOf(right.right) < heightOf(right.left)) n.right = rotateRight(n.right);
    return rotateLeft(node);
  }
  return node;
}

std::int32_t GivenNames::inserted(std::int32_t node, std::int32_t added) {
  if (node < 0) return added;
  Node& n = nodes_[static_cast<std::size_t>(node)];
  if (compareBytes(nodes_[static_cast<std::size_t>(added)].name, n.name) < 0) {
    const std::int32_t left = inserted(n.left, added);
    nodes_[static_cast<std::size_t>(node)].left = left;
  } else {
    const std::int32_t right = inserted(n.right, added);
    nodes_[static_cast<std::size_t>(node)].right = right;
  }
  return balanced(node);
}

void GivenNames::add(std::string name, int number) {
  const auto added = static_cast<std::int32_t>(nodes_.size());
  nodes_.push_back({std::move(name), number});
  demands_.resize(demands_.size() + ownParts_.size());
  update(added);
  root_ = inserted(root_, added);
}

const GivenNames::Node& GivenNames::at(std::int32_t position) const {
  std::int32_t node = root_;
  for (;;) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    const std::int32_t left = sizeOf(n.left);
    if (position == left) return n;
    if (position < left) {
      node = n.left;
    } else {
      position -= left + 1;
      node = n.right;
    }
  }
}

std::int32_t GivenNames::firstUnequal(std::int32_t node, std::int32_t offset, std::int32_t from,
                                      std::string_view base, std::size_t slot) const {
  const std::int32_t none = sizeOf(root_);
  if (node < 0 || offset + sizeOf(node) <= from) return none;
  if (offset >= from && meets(base, demandOf(node, slot))) return none;
  const Node& n = nodes_[static_cast<std::size_t>(node)];
  const std::int32_t inLeft = firstUnequal(n.left, offset, from, base, slot);
  if (inLeft != none) return inLeft;
  const std::int32_t position = offset + sizeOf(n.left);
  if (position >= from && !meets(base, ownDemand(node, ownParts_[slot]))) return position;
  return firstUnequal(n.right, position + 1, from, base, slot);
}

int GivenNames::nextNumber(std::string_view base) const {
  std::int32_t low = 0;
  std::int32_t high = sizeOf(root_) - 1;
  while (low <= high) {
    const std::int32_t middle = (low + high) / 2;
    const int order = compareWithGiven(base, at(middle).name);
    if (order > 0) {
      low = middle + 1;
    } else if (order < 0) {
      high = middle - 1;
    } else {
      const std::size_t slot = slotOf(ownPartOf(base));
      const std::int32_t end = firstUnequal(root_, 0, middle + 1, base, slot);
      return at(end - 1).number + 1;
    }
  }
  return 1;
}

// Makes the short names of `listing` in order, handing each (with its
// index) to `take` until it gives true; a name's short name depends only on
// the names before it. Gives the index where `take` stopped, if it did.
template <typename Take>
std::optional<std::size_t> makeShortNames(std::span<const std::string> listing, Take take) {
  std::vector<std::size_t> ownParts;
  std::size_t count = 0;
  for (const std::string& name : listing) {
    if (!needsShortName(name)) continue;
    ++count;
    const std::size_t ownPart = ownPartOf(baseOf(name));
    if (std::find(ownParts.begin(), ownParts.end(), ownPart) == ownParts.end()) {
      ownParts.push_back(ownPart);
    }
  }
  GivenNames given(std::move(ownParts), count);
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (!needsShortName(listing[i])) continue;
    const std::string base = baseOf(listing[i]);
    const int number = given.nextNumber(base);
    // Appended, not "~" + to_string: GCC 12 at -O3 warns of an overlap
    // (-Wrestrict) in the inlined operator+ that cannot happen.
    std::string tail(1, '~');
    tail += std::to_string(number);
    const std::string_view own = std::string_view(base).substr(0, base.find('.'));
    std::string name(own.substr(0, kNameLength > tail.size() ? kNameLength - tail.size() : 0));
    name += tail;
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) {
      const std::string_view extension = std::string_view(base).substr(dot + 1, kExtensionLength);
      if (!extension.empty()) {
        name += '.';
        name += extension;
      }
    }
    if (take(i, name)) return i;
    given.add(std::move(name), number);
  }
  return std::nullopt;
}

}  // namespace

bool looksLikeShortName(std::string_view component) {
  const std::string_view part = component.substr(0, component.find('.'));
  const std::size_t tilde = part.rfind('~');
  if (tilde == std::string_view::npos || tilde + 1 == part.size()) return false;
  return std::all_of(part.begin() + static_cast<std::ptrdiff_t>(tilde) + 1, part.end(),
                     text::isAsciiDigit);
}

std::vector<std::string> shortNamesOf(std::span<const std::string> listing) {
  std::vector<std::string> names(listing.size());
  makeShortNames(listing, [&](std::size_t i, const std::string& name) {
    names[i] = name;
    return false;
  });
  return names;
}

std::optional<std::size_t> findShortName(std::span<const std::string> listing,
                                         std::string_view component) {
  return makeShortNames(listing,
                        [&](std::size_t, const std::string& name) { return name == component; });
}

}  // namespace kestrl::names
