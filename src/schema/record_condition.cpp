#include "schema/field_ids.h"
#include "schema/record_classes.h"

#include <cstdlib>
#include <unordered_map>
#include <utility>

#include <wx/log.h>

bool TTCondition::SetValue(bool value) {
  if (IsEmpty() || !GetBool(kConditionFieldPlain) || GetBool(kConditionFieldValue) == value) {
    return false;
  }
  return SetBool(kConditionFieldValue, value, kSetModeChanged);
}

// One evaluation from a top condition. Sub-conditions shared by several
// paths (a diamond) are evaluated once: without that, a chain of n diamonds
// would take 2^n steps.
struct TTCondition::TEvaluation {
  // The combined conditions being evaluated further up, outermost first.
  TObjectList evaluating;
  // Results of the combined conditions already evaluated, by object id.
  std::unordered_map<int32_t, bool> results;
};

bool TTCondition::Evaluate() const {
  TEvaluation evaluation;
  return Evaluate(evaluation);
}

bool TTCondition::Evaluate(TEvaluation& evaluation) const {
  if (IsEmpty()) {
    return true;
  }
  if (GetBool(kConditionFieldPlain)) {
    return GetBool(kConditionFieldValue);
  }
  const int32_t id = GetId().objectId;
  if (const auto known = evaluation.results.find(id); known != evaluation.results.end()) {
    return known->second;
  }
  TObjectList& evaluating = evaluation.evaluating;
  for (const auto& outerPtr : evaluating) {
    const TNarravelleObject& outer = *outerPtr;
    if (outer == *this) {
      wxString chain;
      for (const auto& linkPtr : evaluating) {
        const TNarravelleObject& link = *linkPtr;
        chain += wxString::Format("'%s' (id: %d) - ", link.GetName(), link.GetId().objectId);
      }
      chain += wxString::Format("'%s' (id: %d)", GetName(), id);
      const TNarravelleObject& first = evaluating[0];
      wxLogWarning("Tried to evaluate condition '%s' (id: %d) which has a cyclic reference: %s", first.GetName(),
                   first.GetId().objectId, chain);
      return false;
    }
  }

  const TNarravelleObject firstLink = GetLinkedObject(kConditionFieldFirst);
  const TNarravelleObject secondLink = GetLinkedObject(kConditionFieldSecond);
  const TTCondition first(&firstLink);
  const TTCondition second(&secondLink);
  evaluating.Append(*this);
  bool firstResult = first.Evaluate(evaluation);
  bool secondResult = second.Evaluate(evaluation);
  evaluating.PopBack();

  if (GetBool(kConditionFieldNegateFirst)) {
    firstResult = !firstResult;
  }
  if (GetBool(kConditionFieldNegateSecond)) {
    secondResult = !secondResult;
  }
  bool result = firstResult;
  switch (GetInt(kConditionFieldOperation)) {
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
  if (first.IsEmpty()) {
    result = secondResult;
  }
  if (second.IsEmpty()) {
    result = firstResult;
  }
  if (GetBool(kConditionFieldNegate)) {
    result = !result;
  }
  evaluation.results[id] = result;
  return result;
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
