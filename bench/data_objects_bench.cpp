// Typed access by field id and object creation: every subsystem reads and
// writes its rows this way, so these numbers bound how fast the game runs.
#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/table_description.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/log.h>

namespace {

constexpr int32_t kVersion = 154;
constexpr int32_t kTableId = 0;
constexpr int32_t kFieldInt = 200;
constexpr int32_t kFieldFloat = 201;
constexpr int32_t kFieldString = 202;
constexpr int32_t kFieldPoint = 203;
constexpr int32_t kFieldChildren = 204;

TTableDescription& GameDescription() {
  // Made on the first call and kept for the rest of the process: the containers of successive
  // benchmarks share this description, as they do the one for rows.
  static TTableDescription& description = MakeLastingTableDescription(116, -1, -1, -1);
  return description;
}

TTableDescription& RowDescription() {
  static TTableDescription& description = MakeLastingTableDescription(129, kTableId, -1, -1);
  return description;
}

// A row shaped like a typical scene object: a few of every common type.
void SetupRows() {
  // Runs again for each container, on a description that outlives them, so the reset has to come
  // before the fields are added anew.
  TTableDescription& d = RowDescription();
  d.Reset(kVersion, kVersion);
  d.AddField(TFieldDescription(kFieldInt, eValueInt, -1, -1));
  d.AddField(TFieldDescription(kFieldFloat, eValueFloat, -1, -1));
  d.AddField(TFieldDescription(kFieldString, eValueString, -1, -1));
  d.AddField(TFieldDescription(kFieldPoint, eValuePoint, -1, -1));
  // The list links to the rows' own table, so that a row can be the parent of others; the creation
  // benchmarks append through this field.
  d.AddField(TFieldDescription(kFieldChildren, eValueLinkList, kTableId, -1, -1));
  const int32_t moreTypes[] = {eValueInt,   eValueInt,     eValueInt,       eValueBool,       eValueBool,
                               eValueFloat, eValueString,  eValuePath,      eValueRect,       eValueSprite,
                               eValueLink,  eValueIntList, eValuePointList, eValueSpriteList, eValueString};
  // The 15 further types take the ids 210 to 224, clear of the named fields at 200 to 204; no
  // benchmark reads or writes them.
  int32_t fieldId = 210;
  for (int32_t type : moreTypes) {
    d.AddField(TFieldDescription(fieldId++, type, -1, -1));
  }
}

class TBenchContainer : public TNarravelle {
 public:
  TBenchContainer() : TNarravelle(&GameDescription(), kVersion) {
    SetTableCount(1);
    AddTable(101, kTableId, "eRows", "Row", "Rows", &RowDescription(), -1);
    // Called from this constructor's body, where a virtual call reaches the override below; during
    // the base constructor it would still go to the base class.
    SetupTableDescriptions(kVersion);
    Reset();
  }
  bool SetupTableDescriptions(int32_t fileVersion) override {
    ClearFieldIndex();
    GameDescription().Reset(fileVersion, kVersion);
    SetupRows();
    return true;
  }
};

// Does nothing but count, so BM_SetInt times the notification and hardly any handler work. Calls
// divided by iterations is 1 when every set was reported and 0 when none was.
class TCountingHandler : public TEventHandlerInterface {
 public:
  void OnFieldChanged(int32_t, int32_t, TNarravelleObject*) override { ++calls; }
  int64_t calls = 0;
};

void BM_GetInt(benchmark::State& state) {
  TBenchContainer container;
  TNarravelleObject row = container.CreateObject(kTableId, TNarravelleObject(), -1);
  row.SetInt(kFieldInt, 7, kSetModeQuiet);
  for (auto _ : state) {
    benchmark::DoNotOptimize(row.GetInt(kFieldInt));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
  TBenchContainer container;
  TNarravelleObject row = container.CreateObject(kTableId, TNarravelleObject(), -1);
  row.SetString(kFieldString, "a door to the garden", kSetModeQuiet);
  for (auto _ : state) {
    benchmark::DoNotOptimize(row.GetString(kFieldString).length());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetString);

// range(0): the set mode; range(1): 1 when every call changes the value.
void BM_SetInt(benchmark::State& state) {
  TBenchContainer container;
  TNarravelleObject row = container.CreateObject(kTableId, TNarravelleObject(), -1);
  TCountingHandler handler;
  row.RegisterEventHandler(&handler, kEventFieldChanged);
  const int32_t mode = int32_t(state.range(0));
  const bool changing = state.range(1) != 0;
  int32_t value = 0;
  for (auto _ : state) {
    // Without a change value stays 0, so from the second call on the row is given what it already
    // holds; with a change the first call sets 1, the next 2.
    if (changing) {
      ++value;
    }
    benchmark::DoNotOptimize(row.SetInt(kFieldInt, value, mode));
  }
  // The handler is declared last and so destroyed first; it must be taken off the row while it is
  // still alive.
  row.UnregisterEventHandler(&handler);
  state.SetItemsProcessed(state.iterations());
  state.counters["notified"] = double(handler.calls) / double(state.iterations());
}
BENCHMARK(BM_SetInt)
    ->ArgsProduct({{kSetModeAlways, kSetModeChanged, kSetModeQuiet}, {0, 1}})
    ->ArgNames({"mode", "changing"});

void BM_SetFloatAndPoint(benchmark::State& state) {
  TBenchContainer container;
  TNarravelleObject row = container.CreateObject(kTableId, TNarravelleObject(), -1);
  float value = 0.0f;
  int32_t x = 0;
  for (auto _ : state) {
    value += 0.5f;
    ++x;
    row.SetFloat(kFieldFloat, value, kSetModeChanged);
    row.SetPoint(kFieldPoint, TPoint(x, 2 * x), kSetModeChanged);
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_SetFloatAndPoint);

void BM_SetStringChanged(benchmark::State& state) {
  TBenchContainer container;
  TNarravelleObject row = container.CreateObject(kTableId, TNarravelleObject(), -1);
  const wxString texts[2] = {"open the door", "close the door"};
  size_t i = 0;
  for (auto _ : state) {
    // The lowest bit of i picks 0, 1, 0, 1, so each text differs from the one stored before it.
    // Both strings are built ahead of the loop to keep their conversion out of the time.
    row.SetString(kFieldString, texts[i++ & 1], kSetModeChanged);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetStringChanged);

// Random ids of the real Objects table at range(0) rows: every lookup of
// BM_GetObjectById and BM_LowerBoundReference goes through the same sequence,
// so that neither side is helped by ids it can predict.
class TObjectsTable {
 public:
  // Needs at least one row: with none, size() - 1 would wrap round to the largest size_t and the
  // picks would go outside ids.
  explicit TObjectsTable(int32_t rows) {
    wxLog::EnableLogging(false);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < rows; ++i) {
      ids.push_back(m_game.CreateObject(kTableObjects, TNarravelleObject(), -1).GetId().objectId);
    }
    // The fixed seed repeats the same picks in both benchmarks for an equal number of rows, though
    // each builds a table of its own.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<size_t> pick(0, ids.size() - 1);
    m_lookups.resize(kLookups);
    for (int32_t& id : m_lookups) {
      id = ids[pick(random)];
    }
    m_sortedIds = ids;
    std::sort(m_sortedIds.begin(), m_sortedIds.end());
  }
  // A power of two, so that the loops can wrap their index with a mask: 65,535 + 1 = 65,536, and
  // 65,536 & 65,535 is 0.
  static constexpr size_t kLookups = 1 << 16;

  TNarravelleGame m_game;
  std::vector<int32_t> m_lookups;
  std::vector<int32_t> m_sortedIds;
};

void BM_GetObjectById(benchmark::State& state) {
  TObjectsTable table(int32_t(state.range(0)));
  TNarravelleObject out;
  size_t i = 0;
  for (auto _ : state) {
    table.m_game.GetObject(TObjectId(table.m_lookups[i], kTableObjects), out, false);
    i = (i + 1) & (TObjectsTable::kLookups - 1);
  }
  // Sees only what the last lookup left in the handle. Since every id came from a created object,
  // an empty handle means the search failed, and the run is reported as an error.
  if (out.IsEmpty()) {
    state.SkipWithError("no object found");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetObjectById)->Arg(100)->Arg(10000);

// The reference for BM_GetObjectById: std::lower_bound over the table's ids
// for the same random ids, without a handle to attach.
void BM_LowerBoundReference(benchmark::State& state) {
  TObjectsTable table(int32_t(state.range(0)));
  const std::vector<int32_t>& ids = table.m_sortedIds;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::lower_bound(ids.begin(), ids.end(), table.m_lookups[i]));
    i = (i + 1) & (TObjectsTable::kLookups - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LowerBoundReference)->Arg(100)->Arg(10000);

void BM_CopyHandle(benchmark::State& state) {
  TBenchContainer container;
  TNarravelleObject row = container.CreateObject(kTableId, TNarravelleObject(), -1);
  for (auto _ : state) {
    TNarravelleObject copy(row);
    benchmark::DoNotOptimize(copy.IsEmpty());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyHandle);

// Objects created per second: top-level rows, or children appended to one
// parent's owning link list (range(0) = 1).
void BM_CreateObject(benchmark::State& state) {
  TBenchContainer container;
  const bool underParent = state.range(0) != 0;
  constexpr int kBatch = 1000;
  int64_t created = 0;
  for (auto _ : state) {
    // Resetting the container and making the parent stay outside the time. The parent is made in
    // both variants, so each batch of 1,000 starts from the same contents.
    state.PauseTiming();
    container.Reset();
    TNarravelleObject parent = container.CreateObject(kTableId, TNarravelleObject(), -1);
    state.ResumeTiming();
    for (int i = 0; i < kBatch; ++i) {
      TNarravelleObject row;
      // The conditional yields a temporary, so the time includes a copy of the parent handle, or
      // an empty handle, for each row; BM_CreateChildren passes the parent itself.
      container.CreateObject(row, kTableId, underParent ? parent : TNarravelleObject(), kFieldChildren);
    }
    created += kBatch;
  }
  state.SetItemsProcessed(created);
}
BENCHMARK(BM_CreateObject)->Arg(0)->Arg(1)->ArgName("underParent")->Unit(benchmark::kMicrosecond);

// range(0) children created under one parent's owning link list; the time per
// child should not grow with their number.
void BM_CreateChildren(benchmark::State& state) {
  TBenchContainer container;
  const int64_t children = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    container.Reset();
    TNarravelleObject parent = container.CreateObject(kTableId, TNarravelleObject(), -1);
    state.ResumeTiming();
    for (int64_t i = 0; i < children; ++i) {
      TNarravelleObject row;
      container.CreateObject(row, kTableId, parent, kFieldChildren);
    }
  }
  state.SetItemsProcessed(state.iterations() * children);
  // Rate and invert together turn children per second into seconds per child: 8,000 children in 4
  // ms show as 0.5 microseconds, which can be set beside the run with 100.
  state.counters["per_child"] = benchmark::Counter(double(state.iterations() * children),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateChildren)->Arg(100)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
