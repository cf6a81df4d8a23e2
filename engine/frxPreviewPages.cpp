// The store of prepared pages.
#include "engine/frxPreviewPages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "engine/frxObjectTree.h"
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Cp1254.h"
#include "platform/OutputFile.h"
#include "platform/Rounding.h"
#include "platform/ScopeGuard.h"
#include "platform/Text.h"
#include "report/frxClass.h"
#include "report/frxCustomEngine.h"
#include "report/frxDiff.h"

namespace zentavo {

namespace {


// A whole non-negative decimal number, or -1.
int ParseIndex(std::string_view s) {
  // Returns -1 for an empty text or one longer than nine characters, so any accepted value fits in
  // an int: "12" gives 12, while "1x" and "-3" give -1.
  if (s.empty() || s.size() > 9) return -1;
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must parse: a parse that stops early, as on "7a", is rejected like a failed
  // one, and a negative result is refused.
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) return -1;
  return v;
}

int ParseInt(const std::string& s, int fallback) {
  // Any text that is not exactly one int gives the fallback, including the empty text of a missing
  // attribute: "42" gives 42, "4.2" the fallback.
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() ? v : fallback;
}

std::string IntText(long long v) { return std::to_string(v); }

// "page" + number of its source page; -1 for any other name.
int SourceIndexOfPageName(std::string_view name) {
  // The prefix is compared without ASCII case, and at least one character must follow it: "page3"
  // and "PAGE3" give 3, "page" and "pagex" give -1.
  if (name.size() < 5 || !SameTextAscii(name.substr(0, 4), "page")) return -1;
  return ParseIndex(name.substr(4));
}

// Estimated bytes per stored element on top of its name and text; StoreUnder adds it to
// AllocatedBytes, which AppendPage weighs against MaxMemSize.
constexpr std::size_t kElementOverhead = 52;

// The report's settings a prepared report carries in its "report" section.
constexpr const char* kReportSettings[] = {"DotMatrixReport", "PreviewOptions.OutlineVisible",
                                           "PreviewOptions.OutlineWidth"};

// Trees in prepared reports come from files of unknown origin: read all or
// nothing, not deeper than a report ever nests.
TreeReadOptions StoreReading() {
  TreeReadOptions options;
  // These options apply to every tree read from the store: stored page elements, loaded source
  // pages and rebuilt pages.
  options.strict = true;
  options.maxDepth = 64;
  options.resolveReferences = false;
  return options;
}

// A complete page: the page element and its objects in the template format.
void WritePageElement(const TfrxReportPage& page, TfrxXMLItem& item) {
  WriteElement(page, item, false);
  WriteChildElements(page, item, false);
}

void ReadPageElement(const TfrxXMLItem& item, TfrxReportPage& page) {
  // The page carries its loading flag only while its elements are read; the scoped value puts the
  // old value back however reading ends.
  ScopedValue loading(page.IsLoadingFlag, true);
  ReadElement(item, page);
  ReadChildElements(item, page, StoreReading());
}

// What a stored element's differences are applied over: the source object's
// class and, for a class with a difference encoding of its own, its complete
// attributes (the others store theirs in every element).
std::string SourceDescription(const TfrxComponent& source) {
  // The description is the class name alone, or the class name followed by the full attribute
  // text; RebuildPage appends each element's own text to it.
  return source.GetClassInfo().HasOwnDiff(source) ? source.ClassName() + ObjToXML(source, "", false)
                                                  : source.ClassName();
}

// Device coordinates from numbers of unknown origin: anything not finite or
// beyond this many device pixels is not drawn.
constexpr double kMaxDevice = 1e8;
// Rejects NaN and infinities as well as magnitudes of 1e8 or more, before any value is rounded to
// integer pixels.
bool Drawable(double v) { return std::isfinite(v) && std::abs(v) < kMaxDevice; }

}  // namespace

// ---------------------------------------------------------------- dictionary

void TfrxDictionary::Clear() {
  // All three go together: taken_ is derived from the keys in entries_, and leftover numbers would
  // make NewKey skip numbers of keys that no longer exist.
  entries_.clear();
  keyOfSource_.clear();
  taken_.clear();
}

bool TfrxDictionary::TakenNumbers::Has(std::int64_t n) const {
  // runs_ maps the first number of a run of taken numbers to its last, runs never overlapping or
  // touching; upper_bound finds the first run starting after n, so only the run before it can hold
  // n. With runs {1→3, 7→7}, Has(2) is true and Has(5) false.
  auto it = runs_.upper_bound(n);
  return it != runs_.begin() && std::prev(it)->second >= n;
}

std::int64_t TfrxDictionary::TakenNumbers::FirstFreeFrom(std::int64_t n) const {
  // Because Insert merges touching runs, the number after a run's end is free: with {1→3, 7→7},
  // FirstFreeFrom(2) gives 4 and FirstFreeFrom(5) gives 5.
  auto it = runs_.upper_bound(n);
  if (it == runs_.begin()) return n;
  --it;
  return it->second >= n ? it->second + 1 : n;
}

void TfrxDictionary::TakenNumbers::Insert(std::int64_t n) {
  // A number already taken leaves the runs as they are, which keeps them disjoint.
  if (Has(n)) return;
  auto next = runs_.find(n + 1);
  auto it = runs_.upper_bound(n);
  // n extends the run ending at n−1 and swallows a run starting at n+1: {1→3, 5→6} plus 4 becomes
  // {1→6}.
  if (it != runs_.begin() && std::prev(it)->second == n - 1) {
    auto before = std::prev(it);
    before->second = next != runs_.end() ? next->second : n;
    if (next != runs_.end()) runs_.erase(next);
    return;
  }
  // Otherwise n starts a run of its own, taking over a run that began at n+1: {9→9} plus 8 becomes
  // {8→9}.
  std::int64_t last = n;
  if (next != runs_.end()) {
    last = next->second;
    runs_.erase(next);
  }
  runs_[n] = last;
}

// The probe and the count ask whether prefix + the decimal number is a key;
// the runs answer that for every number at once.
std::string TfrxDictionary::NewKey(const std::string& prefix) const {
  auto found = taken_.find(prefix);
  // A prefix no key has used yet starts at 1.
  if (found == taken_.end()) return prefix + "1";
  const TakenNumbers& taken = found->second;
  int start = 1;
  // Probes 10000, 5000, 2500 and so on down to 2 and starts from the largest taken one, so long
  // stretches of used numbers are skipped at once; the result is the first free number from there,
  // not always the lowest free one. With 1 to 3 taken, probe 2 hits and the key ends in 4.
  for (int n = 10000; n >= 2; n /= 2)
    if (taken.Has(n)) {
      start = n;
      break;
    }
  return prefix + std::to_string(taken.FirstFreeFrom(start));
}

void TfrxDictionary::Add(const std::string& key, Entry entry) {
  // The reverse index keeps the last key added for a source; adding an existing key replaces its
  // entry.
  if (entry.source != nullptr) keyOfSource_[entry.source] = key;
  entries_[key] = std::move(entry);
  // Each tail of digits without a leading zero is a number some prefix
  // could have given this key.
  int value = 0;
  long long scale = 1;
  // Walks the trailing digits from the right, stopping at a non-digit or before the value would
  // leave int range. For "Band105": "5" marks 5 under "Band10", "05" is skipped for its leading
  // zero, "105" marks 105 under "Band"; so NewKey never spells a key that another prefix and
  // number already spelled.
  for (std::size_t i = key.size(); i > 0 && scale <= 1000000000; --i) {
    const char c = key[i - 1];
    if (c < '0' || c > '9') break;
    const long long v = value + (c - '0') * scale;
    if (v > std::numeric_limits<int>::max()) break;
    value = static_cast<int>(v);
    scale *= 10;
    if (c != '0') taken_[key.substr(0, i - 1)].Insert(value);
  }
}

const TfrxDictionary::Entry* TfrxDictionary::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

std::string TfrxDictionary::KeyOf(const TfrxComponent* source) const {
  auto it = keyOfSource_.find(source);
  // An empty result means no key; StoreUnder then writes the object with its full attributes.
  return it == keyOfSource_.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------- outline

TfrxXMLItem& TfrxOutline::Root() { return pages_.Section("outline"); }

TfrxXMLItem& TfrxOutline::Current() {
  // The current level starts lazily at the root outline section.
  if (current_ == nullptr) current_ = &Root();
  return *current_;
}

void TfrxOutline::AddItem(const std::string& text) {
  // The entry's top is the engine's current vertical position, rounded to a whole number.
  AddItem(text, static_cast<int>(std::lround(pages_.Report().Engine().CurY)));
}

void TfrxOutline::AddItem(const std::string& text, int top) {
  // The new entry becomes a child of the current level and then the current level itself, so later
  // entries nest under it until LevelUp or LevelRoot.
  TfrxXMLItem* item = Current().Add();
  item->Name = "item";
  item->SetProp("text", StrToXML(text));
  // The page is the store's zero-based current page.
  item->SetProp("page", IntText(pages_.CurrentPage));
  item->SetProp("top", IntText(top));
  current_ = item;
}

void TfrxOutline::LevelRoot() { current_ = &Root(); }

void TfrxOutline::LevelUp() {
  TfrxXMLItem& root = Root();
  // At the root, or before any entry was made, the level stays where it is.
  if (current_ != nullptr && current_ != &root && current_->Parent() != nullptr) current_ = current_->Parent();
}

void TfrxOutline::EnterItem(int index) {
  TfrxXMLItem& c = Current();
  // Indexes the children of the current level; an index out of range throws instead of moving.
  if (index < 0 || index >= c.Count()) throw std::runtime_error("Outline item index out of range");
  current_ = c.Items(index);
}

// Without a current level it counts the root's entries; the const_cast lets the const count reach
// Root, which asks the store for the section.
int TfrxOutline::Count() const { return current_ == nullptr ? const_cast<TfrxOutline*>(this)->Root().Count() : current_->Count(); }

TfrxOutline::Item TfrxOutline::GetItem(int index) const {
  TfrxXMLItem& c = const_cast<TfrxOutline*>(this)->Current();
  if (index < 0 || index >= c.Count()) throw std::runtime_error("Outline item index out of range");
  const TfrxXMLItem& it = *c.Items(index);
  // Missing or malformed page and top attributes read as 0.
  return {XMLToStr(it.Prop("text")), ParseInt(it.Prop("page"), 0), ParseInt(it.Prop("top"), 0)};
}

TfrxXMLItem* TfrxOutline::LastItem() {
  TfrxXMLItem& c = Current();
  // When the current level has no children, the level itself is returned.
  return c.Count() > 0 ? c.Items(c.Count() - 1) : &c;
}

void TfrxOutline::MoveItemsToPage(TfrxXMLItem* item, int top) {
  if (item == nullptr || item->Parent() == nullptr) return;
  TfrxXMLItem* parent = item->Parent();
  // Moves the siblings that follow `item` on its level; an item not found (IndexOf -1 gives next
  // 0) or one with no followers moves nothing.
  int next = parent->IndexOf(item) + 1;
  if (next <= 0 || next >= parent->Count()) return;
  // The shift is chosen so the first moved entry lands at `top`: with that entry at 700 and top
  // 20, every moved entry and its descendants move by −680.
  MoveEntries(*parent, next, top - ParseInt(parent->Items(next)->Prop("top"), 0));
}

TfrxOutline::Mark TfrxOutline::Position() {
  // Marks the current level with its entry count; entries added there later have indexes from that
  // count on.
  TfrxXMLItem& c = Current();
  return {&c, c.Count()};
}

void TfrxOutline::MoveItemsToPage(const Mark& from, double dy) {
  if (from.level == nullptr) return;
  // A mark never taken (null level) moves nothing; the shift is rounded to whole units like stored
  // tops.
  MoveEntries(*from.level, from.count, static_cast<int>(std::lround(dy)));
}

void TfrxOutline::MoveEntries(TfrxXMLItem& parent, int from, int dy) {
  // Each moved entry goes one page later and its top by dy, recursively through all its
  // descendants; the lambda receives itself to recurse.
  auto move = [&](auto& self, TfrxXMLItem& it) -> void {
    it.SetProp("page", IntText(ParseInt(it.Prop("page"), 0) + 1));
    it.SetProp("top", IntText(ParseInt(it.Prop("top"), 0) + dy));
    for (int i = 0; i < it.Count(); ++i) self(self, *it.Items(i));
  };
  for (int i = std::max(from, 0); i < parent.Count(); ++i) move(move, *parent.Items(i));
}

// ---------------------------------------------------------------- store

TfrxPreviewPages::TfrxPreviewPages(TfrxReport& report) : report_(report) { Clear(); }

TfrxPreviewPages::~TfrxPreviewPages() { ClearCache(); }

void TfrxPreviewPages::ClearCache() { cache_.clear(); }

// Progress notifications of preparation; none in thread-safe mode.
void TfrxPreviewPages::Notify(int which, int value) {
  if (report_.EngineOptions.ThreadSafe) return;
  // which 0 is the start, 1 a progress step and 2 the stop; a hook is called only when set.
  auto& hook = which == 0 ? report_.OnProgressStart : which == 1 ? report_.OnProgress : report_.OnProgressStop;
  if (hook) hook(report_, TfrxReport::ptRunning, value);
}

void TfrxPreviewPages::Clear() {
  ClearCache();
  sourceOf_.clear();
  sourcePageIndex_.clear();
  outline_.Reset();
  doc_.Clear();
  doc_.Root().Name = "preparedreport";
  sourcePages_.clear();
  dictionary_.Clear();
  // -1 means no page, so the first AppendPage makes page 0; a mark of -1 makes a DropPass without
  // MarkPass drop every section but the anchors.
  CurrentPage = -1;
  AllocatedBytes = 0;
  AppendPages = false;
  markPage_ = markCount_ = -1;
}

int TfrxPreviewPages::PageCount() const {
  int i = doc_.Root().Find("previewpages");
  // A store without a pages section has no pages; the section is not created here.
  return i < 0 ? 0 : doc_.Root().Items(i)->Count();
}

TfrxXMLItem* TfrxPreviewPages::CurrentPageItem() {
  TfrxXMLItem& pages = Pages();
  if (CurrentPage < 0 || CurrentPage >= pages.Count()) return nullptr;
  TfrxXMLItem* page = pages.Items(CurrentPage);
  // A page unloaded to the file cache is loaded back before it is handed out, so callers may read
  // and add elements.
  if (!page->Loaded) doc_.LoadItem(*page);
  return page;
}

void TfrxPreviewPages::StartPreparation() {
  // The cache settings are read from the report's engine options at the start of each run.
  doc_.TempDir = report_.EngineOptions.TempDir;
  UseFileCache = report_.EngineOptions.UseFileCache;
  MaxMemSize = report_.EngineOptions.MaxMemSize;
  preparing_ = true;
  ClearCache();
  Notify(0, 0);
}

void TfrxPreviewPages::FinishPreparation() {
  ClearCache();
  // Pointers into the template never outlive the preparation.
  sourceOf_.clear();
  sourcePageIndex_.clear();
  preparing_ = false;
  Notify(2, 0);
}

void TfrxPreviewPages::RegisterCopy(TfrxComponent& copy, int sourceIndex, bool bandPrefix) {
  TfrxDictionary::Entry entry;
  // "Page<n>.<name>" is the form LoadFromStream splits back into a source page index and an object
  // name.
  entry.sourceName = "Page" + std::to_string(sourceIndex) + "." + copy.Name();
  // The entry's source is the copy held in the source page, not the template object; sourceOf_
  // links template objects to such copies.
  entry.source = &copy;
  entry.description = SourceDescription(copy);
  dictionary_.Add(dictionary_.NewKey(KeyPrefix(copy, bandPrefix)), std::move(entry));
}

void TfrxPreviewPages::RegisterSourcePage(TfrxReportPage& templatePage) {
  auto copy = std::make_unique<TfrxReportPage>();
  copy->SetContextReport(&report_);
  copy->AssignAll(templatePage);
  copy->SetName(templatePage.Name());
  // The page's index is its position once pushed at the end below.
  int index = static_cast<int>(sourcePages_.size());
  // Template objects meet their copies by name (names are unique in a
  // report); an object the copy could not take stays without source.
  std::unordered_map<std::string, TfrxComponent*> originals;
  for (TfrxComponent* c : templatePage.AllObjects())
    if (!c->Name().empty()) originals[c->Name()] = c;
  std::vector<TfrxComponent*> copies = copy->AllObjects();
  sourceOf_[&templatePage] = copy.get();
  sourcePageIndex_[&templatePage] = index;
  std::vector<TfrxComponent*> excluded;
  // Copies inside an excluded subtree are skipped by walking their ancestors; excluded roots are
  // deleted only after the loop, while this walk still reads ancestors through Parent.
  for (TfrxComponent* c : copies) {
    bool inExcluded = false;
    for (TfrxComponent* p = c->Parent(); p != nullptr && !inExcluded; p = p->Parent())
      inExcluded = std::find(excluded.begin(), excluded.end(), p) != excluded.end();
    if (inExcluded) continue;
    if (IsExcludedFromSourcePage(*c)) {
      excluded.push_back(c);
      continue;
    }
    auto it = originals.find(c->Name());
    // A name match counts only for the same class; a copy with no matching original is still
    // registered, only no template object points to it.
    if (it != originals.end() && it->second->ClassName() == c->ClassName()) sourceOf_[it->second] = c;
    RegisterCopy(*c, index, true);
  }
  for (TfrxComponent* e : excluded) delete e;
  sourcePages_.push_back(std::move(copy));
}

void TfrxPreviewPages::RegisterSourceObject(TfrxComponent& object) {
  // Without a registered source page the object gets no source and is later stored with its full
  // attributes.
  if (sourcePages_.empty()) return;
  TfrxReportPage& last = *sourcePages_.back();
  // The copy is made by a round trip through the object's text; a text that yields nothing, or a
  // child the page refuses, leaves the object without source.
  TfrxComponent* copy = ObjectFromText(ObjectToText(object));
  if (copy == nullptr) return;
  if (!last.AcceptsChild(*copy)) {
    delete copy;
    return;
  }
  copy->SetParent(&last);
  copy->CreateUniqueName();
  sourceOf_[&object] = copy;
  RegisterCopy(*copy, static_cast<int>(sourcePages_.size()) - 1, false);
}

void TfrxPreviewPages::ShareSource(const TfrxComponent& copy, const TfrxComponent& original) {
  // The copy is then stored as differences from the same entry as the original; an original
  // without source leaves the copy without one.
  auto it = sourceOf_.find(&original);
  if (it != sourceOf_.end()) sourceOf_[&copy] = it->second;
}

void TfrxPreviewPages::ForgetSource(const TfrxComponent& copy) { sourceOf_.erase(&copy); }

void TfrxPreviewPages::AppendPage(TfrxReportPage& templatePage) {
  TfrxXMLItem& pages = Pages();
  // With the file cache on and the estimate beyond MaxMemSize megabytes (10 gives 10,485,760
  // bytes; a negative size counts as 0), pages are unloaded from the second-to-last backwards
  // until one is found already unloaded; the last page stays loaded.
  if (UseFileCache && AllocatedBytes > static_cast<std::size_t>(std::max(MaxMemSize, 0)) * 1048576u) {
    for (int i = pages.Count() - 2; i >= 0; --i) {
      TfrxXMLItem& p = *pages.Items(i);
      if (!p.Loaded) break;
      doc_.UnloadItem(p);
    }
    AllocatedBytes = 0;
  }
  ++CurrentPage;
  // An existing page at the next index, as in a later pass, is reused unless AppendPages asks for
  // a new one.
  if (CurrentPage < pages.Count() && !AppendPages) return;
  TfrxXMLItem* page = pages.Add();
  auto it = sourcePageIndex_.find(&templatePage);
  // A template page never registered is named as source page 0.
  page->Name = "page" + std::to_string(it == sourcePageIndex_.end() ? 0 : it->second);
  // The first two pages are never marked unloadable.
  if (pages.Count() > 2) page->Unloadable = true;
  Notify(1, pages.Count());
  AppendPages = false;
  // A newly added page always becomes the current one, at the end.
  CurrentPage = pages.Count() - 1;
}

void TfrxPreviewPages::StoreObject(TfrxComponent& object, const std::vector<TfrxComponent*>* children) {
  TfrxXMLItem* page = CurrentPageItem();
  if (page == nullptr) throw std::runtime_error("No prepared page to store objects on");
  // A caller may pass its own list of top-level children; below them each object's own children
  // are stored.
  const std::vector<TfrxComponent*>& list = children != nullptr ? *children : object.Objects();
  StoreUnder(*page, object, list);
}

void TfrxPreviewPages::StoreUnder(TfrxXMLItem& parent, TfrxComponent& object,
                                  std::span<TfrxComponent* const> children) {
  // An invisible object is skipped with its whole subtree.
  if (!object.Visible()) return;
  TfrxXMLItem* target = &parent;
  // A transparent object adds no element of its own: its children are stored straight under the
  // parent element.
  if (!IsTransparentForStore(object)) {
    TfrxXMLItem* item = parent.Add();
    auto it = sourceOf_.find(&object);
    TfrxComponent* source = it == sourceOf_.end() ? nullptr : it->second;
    std::string key = source != nullptr ? dictionary_.KeyOf(source) : std::string();
    // An object whose source has a key is stored under that key with what differs from the source,
    // its full attributes in front when its class has no difference encoding of its own; with
    // FirstPassDiff set only the base difference is written.
    if (!key.empty()) {
      item->Name = key;
      if (FirstPassDiff)
        item->Text = DiffText(object, *source, /*baseOnly=*/true);
      else if (object.GetClassInfo().HasOwnDiff(object))
        item->Text = object.Diff(*source);
      else
        item->Text = ObjToXML(object, "", false) + DiffText(object, *source, /*baseOnly=*/true);
    } else {
      // Without a source key the element carries the class name and all attributes, which
      // RebuildPage reads as an object that describes itself.
      item->Name = object.ClassName();
      item->Text = ObjToXML(object, "", false);
    }
    AllocatedBytes += item->Name.size() + item->Text.size() + kElementOverhead;
    target = item;
  }
  for (TfrxComponent* child : children) StoreUnder(*target, *child, child->Objects());
}

void TfrxPreviewPages::MarkPass() {
  // Records the last page and its element count as the point DropPass returns to; on an empty
  // store both are -1.
  markPage_ = PageCount() - 1;
  TfrxXMLItem* page = markPage_ >= 0 ? Pages().Items(markPage_) : nullptr;
  if (page != nullptr && !page->Loaded) doc_.LoadItem(*page);
  markCount_ = page != nullptr ? page->Count() : -1;
}

void TfrxPreviewPages::DropPass() {
  ClearCache();
  outline_.Reset();
  // Without a mark every section but the anchors goes, pages and outline included.
  if (markPage_ < 0) {
    TfrxXMLItem& root = doc_.Root();
    for (int i = root.Count() - 1; i >= 0; --i)
      if (!SameTextAscii(root.Items(i)->Name, "anchors")) delete root.Items(i);
  } else {
    TfrxXMLItem& pages = Pages();
    while (pages.Count() > markPage_ + 1) delete pages.Items(pages.Count() - 1);
    TfrxXMLItem& page = *pages.Items(markPage_);
    if (!page.Loaded) doc_.LoadItem(page);
    while (page.Count() > markCount_ && page.Count() > 0) delete page.Items(page.Count() - 1);
  }
  // The current page returns to the marked one, or to -1, and the memory estimate restarts at 0.
  CurrentPage = markPage_;
  AllocatedBytes = 0;
}

int TfrxPreviewPages::ObjectCount() {
  TfrxXMLItem* page = CurrentPageItem();
  return page == nullptr ? 0 : page->Count();
}

void TfrxPreviewPages::DetachObjects(int fromIndex) {
  TfrxXMLItem* page = CurrentPageItem();
  if (page == nullptr) return;
  // Elements from fromIndex to the end move into the "cutted" section; they are gathered first so
  // the moves cannot shift indexes still to be read, and an index past the end moves nothing.
  TfrxXMLItem& cutted = Section("cutted");
  std::vector<TfrxXMLItem*> moving;
  for (int i = std::max(fromIndex, 0); i < page->Count(); ++i) moving.push_back(page->Items(i));
  for (TfrxXMLItem* item : moving) cutted.AddItem(item);
}

double TfrxPreviewPages::ReattachObjects(double x, double y) {
  int at = doc_.Root().Find("cutted");
  // Nothing was detached: no shift.
  if (at < 0) return 0;
  TfrxXMLItem* cutted = doc_.Root().Items(at);
  TfrxXMLItem* page = CurrentPageItem();
  double dy = 0;
  if (cutted->Count() > 0 && page != nullptr) {
    const TfrxXMLItem& first = *cutted->Items(0);
    // The whole block moves by one offset chosen so its first element lands at (x, y), keeping the
    // elements' places relative to each other: a first element at t=500 and y=30 give dy=−470 for
    // all.
    double dx = x - ParseStoredFloat(first.Prop("l"), 0);
    dy = y - ParseStoredFloat(first.Prop("t"), 0);
    std::vector<TfrxXMLItem*> moving;
    for (int i = 0; i < cutted->Count(); ++i) moving.push_back(cutted->Items(i));
    for (TfrxXMLItem* item : moving) {
      item->SetProp("l", FloatText(ParseStoredFloat(item->Prop("l"), 0) + dx));
      item->SetProp("t", FloatText(ParseStoredFloat(item->Prop("t"), 0) + dy));
      page->AddItem(item);
    }
  }
  // The section goes even when there is no current page, so a detached block is never carried
  // further.
  delete cutted;
  // The vertical shift is returned so the caller can move other things, such as outline entries,
  // by the same amount.
  return dy;
}

const TfrxDictionary::Entry* TfrxPreviewPages::SourceEntryOf(const TfrxXMLItem& element) const {
  return dictionary_.Find(element.Name);
}

bool TfrxPreviewPages::BandOnPage(const TfrxComponent& band) {
  TfrxXMLItem* page = CurrentPageItem();
  if (page == nullptr) return false;
  auto it = sourceOf_.find(&band);
  TfrxComponent* source = it == sourceOf_.end() ? nullptr : it->second;
  // Footers match by class as well as by source, so any page footer (or column footer) already on
  // the page counts.
  bool isPageFooter = dynamic_cast<const TfrxPageFooter*>(&band) != nullptr;
  bool isColumnFooter = dynamic_cast<const TfrxColumnFooter*>(&band) != nullptr;
  // Only the page's top-level elements are looked at.
  for (int i = 0; i < page->Count(); ++i) {
    const TfrxDictionary::Entry* e = SourceEntryOf(*page->Items(i));
    if (e == nullptr || e->source == nullptr) continue;
    if (source != nullptr && e->source == source) return true;
    if (isPageFooter && dynamic_cast<const TfrxPageFooter*>(e->source) != nullptr) return true;
    if (isColumnFooter && dynamic_cast<const TfrxColumnFooter*>(e->source) != nullptr) return true;
  }
  return false;
}

double TfrxPreviewPages::LowestBandBottom() {
  TfrxXMLItem* page = CurrentPageItem();
  double lowest = 0;
  if (page == nullptr) return 0;
  for (int i = 0; i < page->Count(); ++i) {
    const TfrxXMLItem& el = *page->Items(i);
    const TfrxDictionary::Entry* e = SourceEntryOf(el);
    if (e == nullptr || e->source == nullptr) continue;
    auto* band = dynamic_cast<const TfrxBand*>(e->source);
    // Page footers and overlays are left out; a page without other band elements gives 0.
    if (band == nullptr || dynamic_cast<const TfrxPageFooter*>(band) != nullptr ||
        dynamic_cast<const TfrxOverlay*>(band) != nullptr)
      continue;
    // Attributes left out of a difference-coded element fall back to the source band's top and
    // height.
    double bottom = ParseStoredFloat(el.Prop("t"), band->Top()) + ParseStoredFloat(el.Prop("h"), band->Height());
    lowest = std::max(lowest, bottom);
  }
  return lowest;
}

// ---------------------------------------------------------------- rebuilding

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::RebuildPage(TfrxXMLItem& element) {
  if (!element.Loaded) doc_.LoadItem(element);
  auto page = std::make_unique<TfrxReportPage>();
  page->SetContextReport(&report_);
  // A complete page element, as ReplacePage and AppendReportPages write, is read as it stands; a
  // "page<n>" element is its source page with the stored objects read over it.
  if (SameTextAscii(element.Name, "TfrxReportPage")) {
    ReadPageElement(element, *page);
  } else {
    int n = SourceIndexOfPageName(element.Name);
    if (n < 0 || n >= static_cast<int>(sourcePages_.size()))
      throw std::runtime_error("Prepared report: page \"" + element.Name + "\" has no source page");
    page->Assign(*sourcePages_[static_cast<std::size_t>(n)]);
    page->SetName(sourcePages_[static_cast<std::size_t>(n)]->Name());
    // Each element names its source object by dictionary key: the source's
    // description with the element's differences applied over it, under the
    // source's name. Elements without a source describe themselves.
    TreeReadOptions options = StoreReading();
    options.describe = [this](const TfrxXMLItem& sub, std::string& name) {
      const TfrxDictionary::Entry* e = dictionary_.Find(sub.Name);
      if (e == nullptr || e->source == nullptr) return sub.Name + " " + sub.Text;
      name = e->source->Name();
      return e->description + " " + sub.Text;
    };
    ReadChildElements(element, *page, options);
  }
  page->UpdateDimensions();
  return page;
}

TfrxReportPage* TfrxPreviewPages::BuildPage(int index) {
  int count = PageCount();
  // An empty store returns null instead of throwing; other bad indexes throw with one-based
  // numbers, so index 5 of 3 pages is reported as page 6.
  if (count == 0) return nullptr;
  if (index < 0 || index >= count)
    throw std::runtime_error("Prepared page " + std::to_string(index + 1) + " does not exist (" +
                             std::to_string(count) + " pages)");
  if (!preparing_) {
    // Outside preparation the cache is kept most recently used first: a hit moves to the front.
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
      if (it->index == index) {
        cache_.splice(cache_.begin(), cache_, it);
        return cache_.front().page.get();
      }
  } else {
    // Pages rebuilt during a run are always fresh.
    ClearCache();
  }
  TfrxXMLItem& element = *Pages().Items(index);
  // The returned page is owned by the cache and lives until it is evicted or the cache is cleared,
  // which during preparation is the next BuildPage.
  cache_.push_front({index, RebuildPage(element)});
  // Beyond kPageCacheSize the least recently used page goes, and its element is unloaded when the
  // file cache is on and the page may be unloaded.
  if (static_cast<int>(cache_.size()) > kPageCacheSize) {
    int dropped = cache_.back().index;
    cache_.pop_back();
    TfrxXMLItem& old = *Pages().Items(dropped);
    if (UseFileCache && old.Unloadable) doc_.UnloadItem(old);
  }
  return cache_.front().page.get();
}

std::pair<int, int> TfrxPreviewPages::PageSize(int index) {
  // An index out of range, or a size that cannot be drawn, gives {0, 0}.
  if (index < 0 || index >= PageCount()) return {0, 0};
  TfrxXMLItem& element = *Pages().Items(index);
  int n = SourceIndexOfPageName(element.Name);
  TfrxReportPage* page = nullptr;
  // When the element names a source page its size comes from there without a rebuild; complete
  // page elements are rebuilt.
  if (n >= 0 && n < static_cast<int>(sourcePages_.size()))
    page = sourcePages_[static_cast<std::size_t>(n)].get();
  else
    page = BuildPage(index);
  if (page == nullptr) return {0, 0};
  double w = page->PaperWidth() * fr01cm, h = page->PaperHeight() * fr01cm;
  if (!Drawable(w) || !Drawable(h)) return {0, 0};
  return {RoundHalfEven(w), RoundHalfEven(h)};
}

void TfrxPreviewPages::PaintPage(int index, Canvas& canvas, double scaleX, double scaleY, double offsetX,
                                 double offsetY) {
  TfrxReportPage* page = BuildPage(index);
  if (page == nullptr) return;
  CanvasStateGuard guard(canvas);
  double left = page->LeftMargin, right = page->RightMargin;
  // Mirrored margins swap left and right on odd indexes, that is on the second, fourth and later
  // even-numbered pages.
  bool mirrored = page->MirrorMargins && index % 2 == 1;
  if (mirrored) std::swap(page->LeftMargin, page->RightMargin);
  // The guard puts the margins back on every way out, a throwing Draw included, since the page
  // stays in the cache.
  struct MarginRestore {
    TfrxReportPage& p;
    double l, r;
    ~MarginRestore() {
      p.LeftMargin = l;
      p.RightMargin = r;
    }
  } restore{*page, left, right};

  double paperRight = offsetX + page->PaperWidth() * fr01cm * scaleX;
  double paperBottom = offsetY + page->PaperHeight() * fr01cm * scaleY;
  // Offsets or paper edges out of drawable range fail the page instead of drawing it.
  if (!Drawable(offsetX) || !Drawable(offsetY) || !Drawable(paperRight) || !Drawable(paperBottom))
    throw std::runtime_error("Prepared page " + std::to_string(index + 1) + " has a paper size out of range");
  Rect paper{RoundHalfEven(offsetX), RoundHalfEven(offsetY), RoundHalfEven(paperRight), RoundHalfEven(paperBottom)};
  if (canvas.Kind() != CanvasKind::Printer) canvas.IntersectClip(paper);
  // The page's own background; its frame and back picture are drawn by the
  // renderer's page drawing once that exists.
  if (std::optional<Rgb> fill = RgbFromColor(page->Color)) {
    canvas.SetBrush(Brush{BrushStyle::Solid, *fill});
    canvas.FillRect(paper);
  }
  // View positions are relative to the margins, so the offsets move in by them.
  offsetX += page->LeftMargin * fr01cm * scaleX;
  offsetY += page->TopMargin * fr01cm * scaleY;
  // A recording canvas gets every view; other canvases skip views whose box, widened by 20 pixels
  // on each side, is not visible.
  bool alwaysDraw = canvas.Kind() == CanvasKind::Recording;
  bool printer = canvas.Kind() == CanvasKind::Printer;
  for (TfrxComponent* c : page->AllObjects()) {
    auto* view = dynamic_cast<TfrxView*>(c);
    if (view == nullptr) continue;
    // Views that are not printable are skipped only on printer canvases.
    if (printer && !view->Printable) continue;
    double l = offsetX + view->AbsLeft() * scaleX, t = offsetY + view->AbsTop() * scaleY;
    double r = l + view->Width() * scaleX, b = t + view->Height() * scaleY;
    // A view with any edge out of range is skipped rather than failing the page.
    if (!Drawable(l) || !Drawable(t) || !Drawable(r) || !Drawable(b)) continue;
    if (!alwaysDraw) {
      Rect box{RoundHalfEven(std::floor(l)) - 20, RoundHalfEven(std::floor(t)) - 20, RoundHalfEven(std::ceil(r)) + 20,
               RoundHalfEven(std::ceil(b)) + 20};
      if (!canvas.RectVisible(box)) continue;
    }
    // Each view draws with the canvas state restored afterwards.
    CanvasStateGuard viewGuard(canvas);
    // Text objects learn the page count for their "[TOTALPAGES#]".
    if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(view)) memo->TotalPages = PageCount();
    view->Draw(canvas, scaleX, scaleY, offsetX, offsetY);
  }
}

// ---------------------------------------------------------------- editing

void TfrxPreviewPages::InsertBlankPage(int index) {
  TfrxXMLItem& pages = Pages();
  if (index < 0 || index >= pages.Count()) throw std::runtime_error("Page index out of range");
  auto* item = new TfrxXMLItem;
  // The blank page names the same source page as the page at index and holds no objects.
  item->Name = pages.Items(index)->Name;
  pages.InsertItem(index, item);
  // Cached pages are found by index, which the insert shifts, so the cache is cleared; the other
  // edits clear it for the same reason.
  ClearCache();
}

void TfrxPreviewPages::DeletePage(int index) {
  TfrxXMLItem& pages = Pages();
  if (index < 0 || index >= pages.Count()) throw std::runtime_error("Page index out of range");
  // The index is checked first, so a bad one still throws; the only page left is never deleted.
  if (pages.Count() < 2) return;
  delete pages.Items(index);
  ClearCache();
}

void TfrxPreviewPages::ReplacePage(int index, TfrxReportPage& page) {
  TfrxXMLItem& pages = Pages();
  if (index < 0 || index >= pages.Count()) throw std::runtime_error("Page index out of range");
  auto* item = new TfrxXMLItem;
  WritePageElement(page, *item);
  TfrxXMLItem* old = pages.Items(index);
  // The new element goes in at index, pushing the old one on, which is then deleted.
  pages.InsertItem(index, item);
  delete old;
  ClearCache();
}

void TfrxPreviewPages::AppendReportPages(TfrxReport& other) {
  TfrxPreviewPages& from = PreviewPagesOf(other);
  // The loop reads the other store's page count on every step, which appending to the same store
  // would keep raising.
  if (&from == this) throw std::runtime_error("A report cannot append its own pages");
  for (int i = 0; i < from.PageCount(); ++i) {
    TfrxReportPage* page = from.BuildPage(i);
    // Each page is rebuilt and written whole, so it needs none of the other report's source pages.
    WritePageElement(*page, *Pages().Add());
  }
  CurrentPage = PageCount() - 1;
  ClearCache();
}

// ---------------------------------------------------------------- anchors

void TfrxPreviewPages::AddAnchor(const std::string& text, double curY) {
  TfrxXMLItem* item = Section("anchors").Add();
  item->Name = "item";
  item->SetProp("text", StrToXML(text));
  // The page is stored zero-based and the top rounded half to even.
  item->SetProp("page", IntText(CurrentPage));
  item->SetProp("top", IntText(RoundHalfEven(curY)));
}

TfrxXMLItem* TfrxPreviewPages::FindAnchor(const std::string& text) {
  TfrxXMLItem& anchors = Section("anchors");
  // Searches from the last anchor, so the latest of a text wins; texts compare without ASCII case.
  for (int i = anchors.Count() - 1; i >= 0; --i)
    if (SameTextAscii(XMLToStr(anchors.Items(i)->Prop("text")), text)) return anchors.Items(i);
  return nullptr;
}

int TfrxPreviewPages::GetAnchorPage(const std::string& text) {
  TfrxXMLItem* a = FindAnchor(text);
  // The stored page is zero-based and the result one-based; an unknown anchor gives page 1.
  return a == nullptr ? 1 : ParseInt(a->Prop("page"), 0) + 1;
}

// ---------------------------------------------------------------- files

void TfrxPreviewPages::SaveToStream(TStream& stream) {
  TfrxXMLItem& reportSection = Section("report");
  // The report section is rebuilt from the current settings at each save.
  reportSection.Clear();
  TfrxXMLItem* r = reportSection.Add();
  r->Name = report_.ClassName();
  r->Text = PropertyAttributes(report_, kReportSettings).substr(1);

  TfrxXMLItem& sources = Section("sourcepages");
  sources.Clear();
  // Source pages are written whole; stored page elements refer to them by index.
  for (const auto& page : sourcePages_) {
    WritePageElement(*page, *sources.Add());
  }

  TfrxXMLItem& dict = Section("dictionary");
  dict.Clear();
  // Only key and source name are written; LoadFromStream finds each source again by that name.
  for (const auto& [key, entry] : dictionary_.Entries()) {
    TfrxXMLItem* item = dict.Add();
    item->Name = key;
    item->SetProp("name", StrToXML(entry.sourceName));
  }
  doc_.AutoIndent = true;
  doc_.SaveToStream(stream);
  // The written copies are not needed in memory.
  sources.Clear();
}

void TfrxPreviewPages::SaveToFile(const std::string& fileName) {
  // Streamed, so memory stays bounded for large reports; the file is put in
  // place only when written whole, so a failed save leaves an existing file
  // untouched and no partial one behind.
  TOutputFileStream file(fileName);
  SaveToStream(file);
  file.Commit();
}

void TfrxPreviewPages::LoadFromStream(TStream& stream) {
  // Starts from an empty store, and any failure clears it again before passing on, so no half-read
  // report remains.
  Clear();
  try {
    doc_.LoadFromStream(stream);
    if (!SameTextAscii(doc_.Root().Name, "preparedreport"))
      throw std::runtime_error("Not a prepared report: the root element is \"" + doc_.Root().Name + "\"");

    if (int i = doc_.Root().Find("report"); i >= 0 && doc_.Root().Items(i)->Count() > 0) {
      const TfrxXMLItem& r = *doc_.Root().Items(i)->Items(0);
      // Only the settings the section is for; nothing else of an outside
      // file reaches the report, and a value that does not read is ignored.
      for (const char* path : kReportSettings) {
        std::string value = r.Prop(path);
        PropTarget target = ResolveProp(report_, path);
        if (value.empty() || target.prop == nullptr) continue;
        try {
          SetPropText(*target.object, *target.prop, value);
        } catch (const std::exception&) {
        }
      }
    }

    TfrxXMLItem& sources = Section("sourcepages");
    for (int i = 0; i < sources.Count(); ++i) {
      const TfrxXMLItem& el = *sources.Items(i);
      // Only complete report pages are accepted as source pages.
      if (!SameTextAscii(el.Name, "TfrxReportPage"))
        throw std::runtime_error("Prepared report: unsupported source page class " + el.Name);
      auto page = std::make_unique<TfrxReportPage>();
      page->SetContextReport(&report_);
      ReadPageElement(el, *page);
      sourcePages_.push_back(std::move(page));
    }
    sources.Clear();

    // Each source page's objects by name, made once: a dictionary names
    // every object of its pages, and a search of the page per name would
    // make loading quadratic. The first object of a name counts, as in
    // FindObject.
    std::vector<std::unordered_map<std::string, TfrxComponent*>> byName(sourcePages_.size());
    std::vector<bool> indexed(sourcePages_.size(), false);
    // A page's index is built only when a dictionary entry first names that page; names are
    // upper-cased so lookups ignore ASCII case, and emplace keeps the first object of a name.
    auto findSource = [&](std::size_t page, std::string_view name) -> TfrxComponent* {
      if (!indexed[page]) {
        for (TfrxComponent* c : sourcePages_[page]->AllObjects()) byName[page].emplace(UpperAscii(c->Name()), c);
        indexed[page] = true;
      }
      auto it = byName[page].find(UpperAscii(name));
      return it == byName[page].end() ? nullptr : it->second;
    };
    TfrxXMLItem& dict = Section("dictionary");
    for (int i = 0; i < dict.Count(); ++i) {
      const TfrxXMLItem& el = *dict.Items(i);
      std::string name = XMLToStr(el.Prop("name"));
      if (name.empty()) throw std::runtime_error("Prepared report: dictionary entry \"" + el.Name + "\" has no name");
      TfrxDictionary::Entry entry;
      entry.sourceName = name;
      std::size_t dot = name.find('.');
      // The dot must follow at least one digit; a page out of range or an unknown object leaves
      // the entry without source, and its elements then describe themselves when rebuilt.
      if (dot != std::string::npos && dot > 4 && SameTextAscii(name.substr(0, 4), "Page")) {
        int n = ParseIndex(std::string_view(name).substr(4, dot - 4));
        if (n >= 0 && n < static_cast<int>(sourcePages_.size()))
          entry.source = findSource(static_cast<std::size_t>(n), std::string_view(name).substr(dot + 1));
      }
      if (entry.source != nullptr) entry.description = SourceDescription(*entry.source);
      dictionary_.Add(el.Name, std::move(entry));
    }
    dict.Clear();

    TfrxXMLItem& pages = Pages();
    // Every page element must be complete or name a loaded source page, so a bad file fails here
    // rather than at its first BuildPage.
    for (int i = 0; i < pages.Count(); ++i) {
      const std::string& n = pages.Items(i)->Name;
      int s = SourceIndexOfPageName(n);
      if (!SameTextAscii(n, "TfrxReportPage") && (s < 0 || s >= static_cast<int>(sourcePages_.size())))
        throw std::runtime_error("Prepared report: page \"" + n + "\" has no source page");
    }
    // The last page becomes the current one.
    CurrentPage = pages.Count() - 1;
  } catch (...) {
    Clear();
    throw;
  }
}

bool TfrxPreviewPages::LoadFromFile(const std::string& fileName, bool exceptionIfNotFound) {
  // A missing file returns false only when no exception is wanted; otherwise the open goes ahead
  // regardless.
  if (!FileExists(fileName) && !exceptionIfNotFound) return false;
  TFileStream stream(fileName, TFileStream::kRead);
  LoadFromStream(stream);
  return true;
}

TfrxPreviewPages& PreviewPagesOf(TfrxReport& report) {
  auto* pages = dynamic_cast<TfrxPreviewPages*>(&report.PreviewPages());
  // Throws when the report's prepared pages are of another class than this store.
  if (pages == nullptr) throw std::runtime_error("The report's prepared pages are not the engine's own");
  return *pages;
}

}  // namespace zentavo
