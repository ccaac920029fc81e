// Registering a handler on the plain conditions a condition is made of, with cycles logged, and unregistering it.
#include "world/condition_registration.h"

#include "schema/field_ids.h"

#include <set>
#include <utility>
#include <vector>

#include <wx/log.h>

// Walks a condition depth first from its root, following at most two links from each combined
// condition, and registers the handler on the plain conditions it reaches. Each of these is also
// appended to the caller's list, which UnregisterFromConditions later uses to undo the
// registrations, so the list must be kept as long as the handler is registered. A root that is
// itself plain is registered without any walk, and an empty root leaves the list as it was.
void RegisterOnPlainConditions(const TNarravelleObject& root, TEventHandlerInterface* handler,
                               TObjectList& registered) {
  // A walk with its own stack: a chain of combined conditions from a game
  // file may be as deep as the file is long.
  struct TFrame {
    TNarravelleObject condition;
    int32_t nextLink;
  };
  using TKey = std::pair<int32_t, int32_t>;
  std::vector<TFrame> path;
  std::set<TKey> onPath;
  std::set<TKey> walked;
  std::set<TKey> plain;
  const auto enter = [&](const TNarravelleObject& condition) {
    const TObjectId id = condition.GetId();
    const TKey key(id.tableId, id.objectId);
    if (condition.GetBool(kConditionFieldPlain)) {
      if (plain.insert(key).second) {
        TNarravelleObject(&condition).RegisterEventHandler(handler, kEventFieldChanged);
        registered.Append(condition);
      }
      return;
    }
    // Tested before walked, because a condition on the path is in walked as well and the cycle
    // would otherwise end without a warning. With A linking to B and C, and both linking to D, the
    // second visit to D is no cycle: D has left onPath by then and stops at walked.
    if (onPath.count(key) != 0) {
      wxString text;
      for (const TFrame& frame : path) {
        text += wxString::Format("'%s' (id: %d) - ", frame.condition.GetName(), frame.condition.GetId().objectId);
      }
      text += wxString::Format("'%s' (id: %d)", condition.GetName(), id.objectId);
      wxLogWarning("Condition '%s' (id: %d) has a cyclic reference: %s", path.front().condition.GetName(),
                   path.front().condition.GetId().objectId, text);
      return;
    }
    if (!walked.insert(key).second) {
      return;
    }
    onPath.insert(key);
    path.push_back({condition, 0});
  };
  if (root.IsEmpty()) {
    return;
  }
  enter(root);
  while (!path.empty()) {
    TFrame& frame = path.back();
    if (frame.nextLink < 2) {
      const int32_t field = frame.nextLink == 0 ? kConditionFieldFirst : kConditionFieldSecond;
      // Advanced before enter, which may grow path and so leave frame dangling; frame must not be
      // used after that call.
      ++frame.nextLink;
      const TNarravelleObject next = frame.condition.GetLinkedObject(field);
      if (!next.IsEmpty()) {
        enter(next);
      }
    } else {
      const TObjectId id = frame.condition.GetId();
      onPath.erase(TKey(id.tableId, id.objectId));
      path.pop_back();
    }
  }
}

void UnregisterFromConditions(TEventHandlerInterface* handler, TObjectList& registered) {
  for (auto& condition : registered) {
    condition->UnregisterEventHandler(handler);
  }
  registered.Clear();
}
