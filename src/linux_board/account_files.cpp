#include "linux_board/account_files.h"

#include <algorithm>
#include <cstdint>

namespace kestrl::linux {

namespace {

// The fields of `line` split at ":", at most `count`: the last takes the
// rest of the line, colons and all, as the C library reads it.
std::vector<std::string_view> fieldsOf(std::string_view line, std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) break;
    fields.push_back(line.substr(0, colon));
    line.remove_prefix(colon + 1);
  }
  fields.push_back(line);
  return fields;
}

// An id in decimal; none for anything else, and for 2^32 - 1, which stands
// for "no id" in the calls that take one.
std::optional<std::uint32_t> idOf(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value >= UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// Each line of `text` that may be an entry, to `visit` until it returns
// true.
template <typename Visit>
void eachEntryLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty() || line.front() == '#' || line.front() == '+' || line.front() == '-' ||
        line.find('\0') != std::string_view::npos) {
      continue;
    }
    if (visit(line)) return;
  }
}

bool namesMember(std::string_view members, std::string_view name) {
  while (true) {
    const std::size_t comma = members.find(',');
    if (members.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) return false;
    members.remove_prefix(comma + 1);
  }
}

}  // namespace

std::optional<Account> accountIn(std::string_view passwd, std::string_view group, uid_t uid,
                                 std::size_t maxGroups) {
  std::optional<Account> account;
  eachEntryLine(passwd, [&](std::string_view line) {
    // name:password:uid:gid:comment:home:shell
    const std::vector<std::string_view> fields = fieldsOf(line, 7);
    if (fields.size() < 7 || fields[0].empty()) return false;
    const std::optional<std::uint32_t> id = idOf(fields[2]);
    const std::optional<std::uint32_t> primary = idOf(fields[3]);
    if (!id || !primary || *id != uid) return false;
    account = Account{std::string(fields[0]), *primary, std::string(fields[5]), {*primary}};
    return true;
  });
  if (!account) return account;
  const std::size_t cap = std::max<std::size_t>(maxGroups, 1);
  eachEntryLine(group, [&](std::string_view line) {
    if (account->groups.size() >= cap) return true;
    // name:password:gid:member,member,...
    const std::vector<std::string_view> fields = fieldsOf(line, 4);
    if (fields.size() < 4 || fields[0].empty()) return false;
    const std::optional<std::uint32_t> id = idOf(fields[2]);
    if (!id || !namesMember(fields[3], account->name)) return false;
    if (std::find(account->groups.begin(), account->groups.end(), *id) == account->groups.end()) {
      account->groups.push_back(*id);
    }
    return false;
  });
  return account;
}

}  // namespace kestrl::linux
