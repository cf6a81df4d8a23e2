// A band with AllowSplit that does not fit in the free space: its objects are
// placed part by part, one part per page or column, stretchable ones (memos)
// continuing with the rest of their text.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "engine/frxEngine.h"
#include "engine/frxPreviewPages.h"
#include "platform/ScopeGuard.h"
#include "report/frxClass.h"

namespace zentavo {

namespace {

constexpr double kTolerance = 0.0001;
// One band over more pages than this (a line or frame of an absurd height,
// a text of some hundred thousand lines) is a fault of the template: it ends
// the report instead of filling the disk.
constexpr int kMaxParts = 1000;

bool OverlapsHorizontally(const TfrxComponent& a, const TfrxComponent& b) {
  return !(a.Left() + a.Width() <= b.Left() + kTolerance || b.Left() + b.Width() <= a.Left() + kTolerance);
}

bool AlignedToBottom(const TfrxComponent* c) {
  auto* view = dynamic_cast<const TfrxView*>(c);
  return view != nullptr && view->Align == TfrxAlign::baBottom;
}

bool FillsToBottom(const TfrxComponent* c) {
  auto* s = dynamic_cast<const TfrxStretcheable*>(c);
  return s != nullptr && s->StretchMode == TfrxStretchMode::smMaxHeight;
}

}  // namespace

void TfrxEngine::SplitBand(TfrxBand* band) {
  // A band that spreads over pages can no longer be kept on one: the block
  // kept so far stays where it is.
  if (KeepActive) {
    EndKeep();
    aggregates_.EndKeep();
  }
  const std::string tooLong = band->Name() + ": the band would take more than " + std::to_string(kMaxParts) + " pages";
  splitting_.push_back(band);
  ScopeGuard done([this] { splitting_.pop_back(); });

  struct Pending {
    TfrxComponent* object;
    TfrxStretcheable* stretch;  // null for objects placed whole
    double savedHeight;
  };
  std::vector<Pending> pending;
  // Objects aligned to the bottom wait for the last part and stand at its
  // bottom, whatever the parts before made of the objects beside them.
  std::vector<TfrxComponent*> bottom;
  for (TfrxComponent* c : BandObjects(band)) {
    if (dynamic_cast<TfrxSubreport*>(c) != nullptr || !c->Visible()) continue;
    if (AlignedToBottom(c)) {
      bottom.push_back(c);
      continue;
    }
    auto* s = dynamic_cast<TfrxStretcheable*>(c);
    if (s != nullptr) s->InitPart();
    pending.push_back({c, s, c->Height()});
  }
  double lowest = 0;
  for (const Pending& p : pending) lowest = std::max(lowest, p.object->Top() + p.object->Height());
  if (PageHeight > 0 && !(lowest / PageHeight <= kMaxParts)) throw std::runtime_error(tooLong);
  std::stable_sort(pending.begin(), pending.end(),
                   [](const Pending& a, const Pending& b) { return a.object->Top() < b.object->Top(); });

  bool freshPart = false;
  for (int part = 0;; ++part) {
    if (part >= kMaxParts) throw std::runtime_error(tooLong);
    const double space = FreeSpace();
    // The band stands where this part goes, so that objects lay their text
    // out where they will print.
    band->SetLeft(CurX);
    band->SetTop(CurY);
    std::vector<TfrxComponent*> placed;
    std::unordered_set<const TfrxComponent*> moved;  // each object moves once a pass
    auto pushDown = [&](const TfrxComponent& above, double by, bool overlapping) {
      for (Pending& q : pending) {
        if (q.object == &above || q.object->Top() <= above.Top() || moved.count(q.object) != 0) continue;
        if (overlapping && !OverlapsHorizontally(above, *q.object)) continue;
        q.object->SetTop(q.object->Top() + by);
        moved.insert(q.object);
      }
    };
    auto stuck = [&](const TfrxComponent& c) {
      // At the top of a part that began a page or column of its own, an
      // object that does not fit never will.
      if (freshPart && c.Top() <= kTolerance)
        throw std::runtime_error(band->Name() + ": " + c.Name() + " does not fit on an empty page");
    };
    for (std::size_t i = 0; i < pending.size();) {
      Pending& p = pending[i];
      TfrxComponent& c = *p.object;
      if (c.Top() + c.Height() <= space + kTolerance) {
        if (p.stretch != nullptr) p.stretch->DrawPart();
        placed.push_back(&c);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (c.Top() < space) {
        if (p.stretch != nullptr) {
          const double partHeight = space - c.Top();
          c.SetHeight(partHeight);
          const double unused = p.stretch->DrawPart();
          pushDown(c, unused, true);
          if (std::fabs(unused - partHeight) < kTolerance) {
            stuck(c);
            c.SetTop(space);
            c.SetHeight(p.savedHeight);
          } else {
            placed.push_back(&c);
            p.savedHeight -= partHeight - unused;
          }
        } else {
          stuck(c);
          pushDown(c, space - c.Top(), false);
          c.SetTop(space);
        }
      }
      ++i;
    }
    if (freshPart && space <= 0 && !pending.empty())
      throw std::runtime_error(band->Name() + ": the page has no room for any part of the band");

    const bool last = pending.empty();
    double height = 0;
    for (TfrxComponent* c : placed) height = std::max(height, c->Top() + c->Height());
    if (last) {
      for (TfrxComponent* c : bottom) height = std::max(height, c->Height());
      for (TfrxComponent* c : bottom) {
        c->SetTop(height - c->Height());
        placed.push_back(c);
      }
      for (TfrxComponent* c : placed)
        if (FillsToBottom(c)) c->SetHeight(height - c->Top());
    }
    band->SetHeight(height);
    if (!placed.empty()) Store().StoreObject(*band, &placed);
    if (last) {
      CurY += height;
      return;
    }
    NewColumn();
    freshPart = true;
    // What is left starts at the top of the next part.
    for (Pending& p : pending) {
      p.object->SetTop(std::max(0.0, p.object->Top() - space));
      if (p.stretch != nullptr) p.object->SetHeight(p.savedHeight);
    }
  }
}

}  // namespace zentavo
