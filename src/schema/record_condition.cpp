// Evaluating conditions, combined ones with a stack of their own, and drawing random values.
#include "schema/field_ids.h"
#include "schema/record_classes.h"

#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/log.h>

bool TTCondition::SetValue(bool value) {
  if (IsEmpty() || !GetBool(kConditionFieldPlain) || GetBool(kConditionFieldValue) == value) {
    return false;
  }
  return SetBool(kConditionFieldValue, value, kSetModeChanged);
}

namespace {

// A combined condition being evaluated, with its links and what they gave.
struct TConditionFrame {
  TNarravelleObject condition;
  TNarravelleObject links[2];
  // The next link to evaluate (0, 1), or 2 when both are done.
  int32_t next = 0;
  bool results[2] = {true, true};
};

// The combined condition's truth from its links' results.
bool Join(const TConditionFrame& frame) {
  const TNarravelleObject& condition = frame.condition;
  bool firstResult = frame.results[0];
  bool secondResult = frame.results[1];
  if (condition.GetBool(kConditionFieldNegateFirst)) {
    firstResult = !firstResult;
  }
  if (condition.GetBool(kConditionFieldNegateSecond)) {
    secondResult = !secondResult;
  }
  bool result = firstResult;
  switch (condition.GetInt(kConditionFieldOperation)) {
    case 0:
      result = firstResult && secondResult;
      break;
    case 1:
      result = firstResult || secondResult;
      break;
    default:
      break;
  }
  // An empty link leaves the other condition's result alone; with both empty
  // the first result (true unless negated) stands.
  if (frame.links[0].IsEmpty()) {
    result = secondResult;
  }
  if (frame.links[1].IsEmpty()) {
    result = firstResult;
  }
  if (condition.GetBool(kConditionFieldNegate)) {
    result = !result;
  }
  return result;
}

}  // namespace

// A walk with its own stack: a chain of combined conditions from a game file
// may be as deep as the file is long. Sub-conditions shared by several paths
// (a diamond) are evaluated once per call: without that, a chain of n
// diamonds would take 2^n steps.
bool TTCondition::Evaluate() const {
  if (IsEmpty()) {
    return true;
  }
  if (GetBool(kConditionFieldPlain)) {
    return GetBool(kConditionFieldValue);
  }
  // The combined conditions being evaluated, outermost first; their ids.
  std::vector<TConditionFrame> path;
  std::unordered_set<int32_t> onPath;
  // Results of the combined conditions already evaluated, by object id.
  std::unordered_map<int32_t, bool> results;
  // The truth of a link that is known without a walk below it; otherwise
  // the link's frame is pushed and nothing is returned.
  const auto enter = [&](const TNarravelleObject& condition) -> std::optional<bool> {
    if (condition.IsEmpty()) {
      return true;
    }
    if (condition.GetBool(kConditionFieldPlain)) {
      return condition.GetBool(kConditionFieldValue);
    }
    const int32_t id = condition.GetId().objectId;
    if (const auto known = results.find(id); known != results.end()) {
      return known->second;
    }
    if (onPath.count(id) != 0) {
      wxString chain;
      for (const TConditionFrame& frame : path) {
        chain += wxString::Format("'%s' (id: %d) - ", frame.condition.GetName(), frame.condition.GetId().objectId);
      }
      chain += wxString::Format("'%s' (id: %d)", condition.GetName(), id);
      const TNarravelleObject& first = path.front().condition;
      wxLogWarning("Tried to evaluate condition '%s' (id: %d) which has a cyclic reference: %s", first.GetName(),
                   first.GetId().objectId, chain);
      return false;
    }
    onPath.insert(id);
    TConditionFrame frame;
    frame.condition = condition;
    frame.links[0] = condition.GetLinkedObject(kConditionFieldFirst);
    frame.links[1] = condition.GetLinkedObject(kConditionFieldSecond);
    path.push_back(std::move(frame));
    return std::nullopt;
  };

  enter(*this);
  while (true) {
    const size_t top = path.size() - 1;
    if (path[top].next < 2) {
      const int32_t link = path[top].next++;
      // The push may move the frames: the link is copied and the frame found
      // again by its place.
      const TNarravelleObject linked = path[top].links[link];
      if (const std::optional<bool> known = enter(linked)) {
        path[top].results[link] = *known;
      }
      continue;
    }
    const bool result = Join(path[top]);
    const int32_t id = path[top].condition.GetId().objectId;
    results[id] = result;
    onPath.erase(id);
    path.pop_back();
    if (path.empty()) {
      return result;
    }
    TConditionFrame& parent = path.back();
    parent.results[parent.next - 1] = result;
  }
}

void TTValue::SetRandomValue(int32_t min, int32_t max) {
  if (IsEmpty()) {
    return;
  }
  if (max < min) {
    wxLogWarning("Value '%s' (id: %d) has a random range from %d to %d; the bounds are swapped", GetName(),
                 GetId().objectId, min, max);
    std::swap(min, max);
  }
  // The range may pass 2^31 (from INT32_MIN to INT32_MAX, say).
  const int64_t range = int64_t(max) - int64_t(min) + 1;
  const int64_t value = int64_t(min) + int64_t(std::rand()) % range;
  SetInt(kValueFieldValue, int32_t(value), kSetModeChanged);
}
