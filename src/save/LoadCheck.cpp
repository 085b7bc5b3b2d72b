#include "save/LoadCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "save/Catalogues.h"
#include "save/Json.h"
#include "save/JsonGrammar.h"
#include "save/JsonPath.h"
#include "save/Text.h"
#include "save/ValueRules.h"

namespace quillmarch {
namespace {

using Severity = LoadFinding::Severity;
using Mend = LoadFinding::Mend;

// Members Company.load reads with .map and no guard: each must be an array.
constexpr auto kRequiredArrays = std::to_array<std::string_view>(
    {"notifications", "activeNotifications", "licencedPlatforms", "availablePlatforms", "staff",
     "topics", "availableResearch", "researchCompleted", "engines", "engineParts", "features"});

// The people each office level has desks for, the founder's among them (levels 1 to 4).
constexpr std::array<std::size_t, 4> kOfficeStaff{1, 5, 5, 7};

std::string Indexed(std::string_view path, std::size_t index) {
  return std::string(path) + '[' + std::to_string(index) + ']';
}

// The format the save at `top` names where it is a whole number above kNewestFormat.
std::optional<std::string> NewerFormatAt(JsonLookup& lookup, JsonSpan top) {
  const std::vector<JsonMember>* members = lookup.MembersAt(top);
  const JsonMember* version = members == nullptr ? nullptr : LastMemberNamed(*members, "version");
  if (version == nullptr || KindAt(lookup.Text(), version->Value()) != JsonKind::kNumber)
    return std::nullopt;
  std::string text = lookup.Utf8(version->Value());
  const double value = JsonNumberValue(text);
  if (!std::isfinite(value) || value <= kNewestFormat || value != std::floor(value))
    return std::nullopt;
  return text;
}

// The check over one save, read through the one lookup of its document: every member and
// element it reads is found by its span, and only the few values it compares are converted.
class Checker {
 public:
  explicit Checker(JsonLookup& lookup) : lookup_(lookup) {}

  std::vector<LoadFinding> Run() {
    const std::optional<FoundValue> whole = lookup_.TryFind({});
    if (!whole || Kind(whole->span) != JsonKind::kObject) {
      Error("", "the save is no JSON object");
      return std::move(findings_);
    }
    top_ = whole->span;
    // A newer game's save follows rules this check does not know: it is said to be one, and
    // nothing else is judged.
    if (const std::optional<std::string> newer = NewerFormatAt(lookup_, top_)) {
      findings_.push_back({Severity::kNewerGame, "version", NewerFormatWords(*newer)});
      return std::move(findings_);
    }
    CheckVersion();
    const std::optional<JsonSpan> company = Member(top_, "company");
    if (!company || Kind(*company) != JsonKind::kObject) {
      Error("company", "the save holds no company");
      return std::move(findings_);
    }
    company_ = *company;
    unknown_ = List("mods").empty() ? Severity::kError : Severity::kWarning;
    CheckRequiredArrays();
    CheckIds();
    CheckPairs("researchCompleted", "availableResearch");
    CheckPairs("licencedPlatforms", "availablePlatforms");
    CheckStaff();
    CheckRules();
    return std::move(findings_);
  }

 private:
  JsonKind Kind(JsonSpan span) const { return KindAt(lookup_.Text(), span); }
  // A value's JSON text, as UTF-8.
  std::string Json(JsonSpan span) const { return lookup_.Utf8(span); }
  bool IsTrue(const std::optional<JsonSpan>& span) const { return span && Json(*span) == "true"; }
  std::optional<double> Number(const std::optional<JsonSpan>& span) const {
    if (!span || Kind(*span) != JsonKind::kNumber) return std::nullopt;
    return JsonNumberValue(Json(*span));
  }

  // Member `name` of the object at `object` (the last of that name, as JSON.parse keeps it);
  // none where it has none or is no object.
  std::optional<JsonSpan> Member(JsonSpan object, std::string_view name) const {
    const std::vector<JsonMember>* members = lookup_.MembersAt(object);
    const JsonMember* member = members == nullptr ? nullptr : LastMemberNamed(*members, name);
    if (member == nullptr) return std::nullopt;
    return member->Value();
  }
  std::optional<JsonSpan> Company(std::string_view name) const { return Member(company_, name); }

  // The elements of the array at `array`; none where it is no array.
  std::vector<JsonSpan> Elements(const std::optional<JsonSpan>& array) const {
    if (!array) return {};
    const std::vector<JsonSpan>* elements = lookup_.ElementsAt(*array);
    return elements == nullptr ? std::vector<JsonSpan>() : *elements;
  }
  // A company member's elements; none where it is no array (told by CheckRequiredArrays).
  std::vector<JsonSpan> List(std::string_view name) const { return Elements(Company(name)); }

  // The id of an element of the game's lists: the element itself where it is a text
  // (researchCompleted), else its member id ({"id":"PC"}); none where it has none.
  std::optional<std::string> Id(JsonSpan element) const {
    if (Kind(element) == JsonKind::kText) return TextValue(Json(element));
    const std::optional<JsonSpan> id =
        Kind(element) == JsonKind::kObject ? Member(element, "id") : std::nullopt;
    return id ? TextValue(Json(*id)) : std::nullopt;
  }

  void Error(std::string path, std::string message, Mend mend = Mend::kNone) {
    findings_.push_back({Severity::kError, std::move(path), std::move(message), mend});
  }
  void Warning(std::string path, std::string message) {
    findings_.push_back({Severity::kWarning, std::move(path), std::move(message)});
  }

  // The values the rules cover (ValueRules.h), where the save holds them: one of another kind
  // than the game reads is an error, one out of its range a warning (the game copies numbers
  // as they are; save-fields.md §2.4). The save format is CheckVersion's.
  void CheckRules() {
    const std::size_t staff = List("staff").size();
    for (const ValueRule& rule : kValueRules) {
      const std::string_view pattern = rule.pattern;
      if (pattern == "version") continue;
      const std::size_t any = pattern.find("[*]");
      const std::size_t count = any == std::string_view::npos ? 1 : staff;
      for (std::size_t i = 0; i < count; ++i) {
        std::string path(pattern);
        if (any != std::string_view::npos) path.replace(any, 3, "[" + std::to_string(i) + "]");
        const std::optional<FoundValue> found = lookup_.TryFind(ParseJsonPath(path));
        if (!found) continue;
        const std::string json = Json(found->span);
        const std::optional<std::string> broken = RuleBroken(rule, json);
        if (!broken) continue;
        if (KindOf(json) != rule.kind)
          Error(path, *broken + ", and likely fails in play");
        else
          Warning(path, json + " " + *broken);
      }
    }
  }

  void CheckVersion() {
    const std::optional<JsonSpan> version = Member(top_, "version");
    const double value = Number(version).value_or(std::nan(""));
    if (!(value >= 1 && value <= kNewestFormat && value == std::floor(value)))
      Error("version", (version ? Json(*version) : std::string("nothing")) +
                           " is no save format the game loads: it loads 1 to " +
                           std::to_string(kNewestFormat));
  }

  void CheckRequiredArrays() {
    for (const std::string_view name : kRequiredArrays) {
      const std::optional<JsonSpan> value = Company(name);
      // An empty staff is no sound answer: the game reads the founder as its first member.
      const Mend mend = name == "staff" ? Mend::kNone : Mend::kEmptyArray;
      if (!value)
        Error("company." + std::string(name), "missing: the game reads it as an array", mend);
      else if (Kind(*value) != JsonKind::kArray)
        Error("company." + std::string(name),
              "is " + AKindName(Kind(*value)) + ": the game reads it as an array", mend);
    }
  }

  // How the game reads a list's elements, and what it does with one it cannot place:
  // - kDropped: research of any kind, looked up by id (a text, or an object's id); an id it
  //   does not know, or an element without one, is dropped without a word: a warning.
  // - kKept: platforms and topics, each an object whose id the game looks up; it keeps
  //   undefined or null for one it does not know (an error, but a warning where the save
  //   lists mods, which add ids), and reads members of what is no object: an error.
  enum class Unknown { kDropped, kKept };

  void CheckList(std::string_view path, const std::vector<JsonSpan>& elements,
                 std::initializer_list<std::span<const std::string_view>> known,
                 std::string_view what, Unknown unknown) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const std::string at = Indexed(path, i);
      const JsonKind kind = Kind(elements[i]);
      if (unknown == Unknown::kKept && kind != JsonKind::kObject) {
        Error(at,
              "is " + AKindName(kind) + ": the game reads each " + std::string(what) +
                  " as an object with an id, and likely fails in play",
              Mend::kRemoveElement);
        continue;
      }
      // A custom console is stored whole, with an id of its own.
      if (kind == JsonKind::kObject && IsTrue(Member(elements[i], "isCustom"))) continue;
      const std::optional<std::string> id = Id(elements[i]);
      const bool isKnown = id && std::any_of(known.begin(), known.end(),
                                             [&](const auto& ids) { return IsKnown(ids, *id); });
      if (isKnown) continue;
      std::string message = id ? "\"" + *id + "\" is no " + std::string(what) + " the game knows"
                               : "holds no " + std::string(what) + " id";
      if (unknown == Unknown::kDropped) {
        findings_.push_back({Severity::kWarning, at, message + ": the game drops it without a word",
                             Mend::kNone, id.has_value()});
      } else {
        findings_.push_back({unknown_, at,
                             message + ": the game keeps an empty entry in its place and likely "
                                       "fails in play",
                             Mend::kRemoveElement, id.has_value()});
      }
    }
  }

  void CheckIds() {
    const std::span<const std::string_view> research = ResearchItems();
    constexpr Unknown kDropped = Unknown::kDropped;
    CheckList("company.researchCompleted", List("researchCompleted"), {research, LabProjects()},
              "research", kDropped);
    CheckList("company.availableResearch", List("availableResearch"), {research}, "research",
              kDropped);
    CheckList("company.engineParts", List("engineParts"), {research}, "research", kDropped);
    CheckList("company.features", List("features"), {research}, "research", kDropped);
    CheckList("company.specialItems", List("specialItems"), {research}, "research", kDropped);
    CheckList("company.topics", List("topics"), {Topics()}, "topic", Unknown::kKept);
    for (const PlatformInfo& platform : Platforms()) platformIds_.push_back(platform.id);
    CheckList("company.licencedPlatforms", List("licencedPlatforms"), {platformIds_}, "platform",
              Unknown::kKept);
    CheckList("company.availablePlatforms", List("availablePlatforms"), {platformIds_}, "platform",
              Unknown::kKept);
    // A game made for a custom console names it by the id the console has among the licences.
    for (const JsonSpan platform : List("licencedPlatforms")) {
      if (Kind(platform) != JsonKind::kObject || !IsTrue(Member(platform, "isCustom"))) continue;
      if (const std::optional<std::string> id = Id(platform)) customIds_.push_back(*id);
    }
    for (const std::string& id : customIds_) customPlatforms_.push_back(id);
    const std::vector<JsonSpan> engines = List("engines");
    for (std::size_t i = 0; i < engines.size(); ++i) {
      if (const std::optional<JsonSpan> id = Member(engines[i], "id"))
        engineIds_.push_back(Json(*id));
      const std::string path = Indexed("company.engines", i) + ".parts";
      const std::optional<JsonSpan> parts =
          Kind(engines[i]) == JsonKind::kObject ? Member(engines[i], "parts") : std::nullopt;
      if (!parts || Kind(*parts) != JsonKind::kArray) {
        // Made an empty array only where the engine is an object to hold it.
        Error(path, "is no array: the game reads an engine's parts as one",
              Kind(engines[i]) == JsonKind::kObject ? Mend::kEmptyArray : Mend::kNone);
        continue;
      }
      CheckList(path, Elements(parts), {research}, "research", kDropped);
    }
    const std::vector<JsonSpan> games = List("gameLog");
    for (std::size_t i = 0; i < games.size(); ++i) {
      if (Kind(games[i]) != JsonKind::kObject) {
        Error(Indexed("company.gameLog", i),
              "is " + AKindName(Kind(games[i])) + ": the game reads each game as an object");
        continue;
      }
      CheckGame(Indexed("company.gameLog", i), games[i]);
    }
    const std::optional<JsonSpan> current = Company("currentGame");
    if (current && Kind(*current) == JsonKind::kObject) CheckGame("company.currentGame", *current);
  }

  void CheckGame(const std::string& path, JsonSpan game) {
    // `needed`: the game reads the member without a guard (a game's genre: its reviews and
    // the achievements do), so that null fails too. Whether a game the game wrote can lack
    // one is not known: a missing member is let through.
    const auto check = [&](std::string_view member, std::span<const std::string_view> known,
                           std::string_view what, bool needed) {
      const std::optional<JsonSpan> value = Member(game, member);
      const std::string at = path + "." + std::string(member);
      if (!value || Kind(*value) == JsonKind::kNull) {
        if (needed && value)
          Error(at, "is null: the game reads the " + std::string(what) +
                        " of every game, and likely fails in play");
        return;
      }
      const std::optional<std::string> id = Id(*value);
      if (id && IsKnown(known, *id)) return;
      findings_.push_back({unknown_, at,
                           (id ? "\"" + *id + "\" is no " + std::string(what) + " the game knows"
                               : "holds no " + std::string(what)) +
                               ": the game likely fails in play",
                           Mend::kNone, id.has_value()});
    };
    check("genre", Genres(), "genre", true);
    check("secondGenre", Genres(), "genre", false);
    check("topic", Topics(), "topic", false);
    const std::optional<JsonSpan> platforms = Member(game, "platforms");
    if (platforms && Kind(*platforms) != JsonKind::kArray)
      Error(path + ".platforms", "is " + AKindName(Kind(*platforms)) +
                                     ": the game reads a game's platforms as an array, and "
                                     "likely fails in play");
    CheckList(path + ".features", Elements(Member(game, "features")), {ResearchItems()}, "research",
              Unknown::kDropped);
    CheckList(path + ".platforms", Elements(platforms), {platformIds_, customPlatforms_},
              "platform", Unknown::kKept);
    // Engines are numbered as they are built and never removed, so a game's engine_id always
    // names one; where none has it, the game loads the game without its engine.
    const std::optional<JsonSpan> engineSpan = Member(game, "engine_id");
    if (!engineSpan || Kind(*engineSpan) == JsonKind::kNull) return;
    const std::string engine = Json(*engineSpan);
    const bool built = std::any_of(engineIds_.begin(), engineIds_.end(), [&](std::string_view id) {
      return id == engine ||
             (KindOf(id) == JsonKind::kNumber && KindOf(engine) == JsonKind::kNumber &&
              JsonNumberValue(id) == JsonNumberValue(engine));
    });
    if (!built)
      Warning(path + ".engine_id", engine +
                                       " is no engine of company.engines: the game loads the "
                                       "game without its engine");
  }

  void CheckPairs(std::string_view first, std::string_view second) {
    std::set<std::string> ids;
    for (const JsonSpan element : List(first)) {
      if (const std::optional<std::string> id = Id(element)) ids.insert(*id);
    }
    const std::vector<JsonSpan> others = List(second);
    for (std::size_t i = 0; i < others.size(); ++i) {
      const std::optional<std::string> id = Id(others[i]);
      if (id && ids.contains(*id))
        Warning(Indexed("company." + std::string(second), i),
                "\"" + *id + "\" is also in company." + std::string(first) +
                    ": the game offers it again");
    }
  }

  void CheckStaff() {
    const double level = Number(Company("currentLevel")).value_or(1);
    if (!(level >= 1 && level <= 4 && level == std::floor(level))) {
      Error("company.currentLevel",
            "is no office level the game has: it has 1 to 4, and likely fails in play");
      return;
    }
    const std::size_t office = kOfficeStaff[static_cast<std::size_t>(level) - 1];
    const std::vector<JsonSpan> staff = List("staff");
    // The game seats whoever it has; what does not fit shows oddly, and nothing fails.
    if (staff.size() > office)
      Warning("company.staff", std::to_string(staff.size()) + " members, and the office at level " +
                                   std::to_string(static_cast<int>(level)) + " has desks for " +
                                   std::to_string(office));
    std::set<double> desks;
    for (std::size_t i = 0; i < staff.size(); ++i) {
      const std::optional<JsonSpan> slot =
          Kind(staff[i]) == JsonKind::kObject ? Member(staff[i], "slot") : std::nullopt;
      const double desk = Number(slot).value_or(std::nan(""));
      const std::string path = Indexed("company.staff", i) + ".slot";
      if (!(desk >= 0 && desk < static_cast<double>(office) && desk == std::floor(desk)))
        Warning(path, "is no desk of the office: it has desks 0 to " + std::to_string(office - 1));
      else if (!desks.insert(desk).second)
        Warning(path, "is another member's desk too");
    }
  }

  JsonLookup& lookup_;
  JsonSpan top_{};
  JsonSpan company_{};
  std::vector<std::string_view> platformIds_;
  std::vector<std::string> customIds_;
  std::vector<std::string_view> customPlatforms_;  // views of customIds_
  std::vector<std::string> engineIds_;             // as their JSON text
  Severity unknown_ = Severity::kError;
  std::vector<LoadFinding> findings_;
};

}  // namespace

std::vector<LoadFinding> CheckSave(SaveDocument& save) {
  // The game's load starts with JSON.parse: a text it refuses is refused before all else.
  if (const std::optional<JsonFault>& fault = save.Fault()) {
    // The finding names the path; its words say where in the text.
    return {{Severity::kError, fault->path,
             FaultPlace(*fault) + "; the game says the slot is corrupt"}};
  }
  return Checker(save.Lookup()).Run();
}

std::vector<LoadFinding> CheckSave(EncodedText save, GrammarChecked checked) {
  if (checked == GrammarChecked::kNo) {
    SaveDocument document(save);
    return CheckSave(document);
  }
  JsonLookup lookup(save);
  return Checker(lookup).Run();
}

std::vector<LoadFinding> CheckSave(std::string_view save) {
  return CheckSave(EncodedText{save, TextEncoding::kUtf8});
}

std::optional<std::string> NewerFormat(SaveDocument& save) {
  if (save.Fault()) return std::nullopt;
  return NewerFormat(save.Lookup());
}

std::optional<std::string> NewerFormat(JsonLookup& lookup) {
  const std::optional<FoundValue> whole = lookup.TryFind({});
  if (!whole || KindAt(lookup.Text(), whole->span) != JsonKind::kObject) return std::nullopt;
  return NewerFormatAt(lookup, whole->span);
}

std::vector<std::string> ModsOf(JsonLookup& lookup) {
  const std::optional<FoundValue> mods = lookup.TryFind(ParseJsonPath("company.mods"));
  const std::vector<JsonSpan>* elements = mods ? lookup.ElementsAt(mods->span) : nullptr;
  std::vector<std::string> names;
  if (elements == nullptr) return names;
  for (const JsonSpan element : *elements) {
    std::optional<std::string> name;
    if (const std::vector<JsonMember>* members = lookup.MembersAt(element)) {
      for (const std::string_view key : {"id", "name"}) {
        const JsonMember* member = LastMemberNamed(*members, key);
        if (member != nullptr && !name) name = TextValue(lookup.Utf8(member->Value()));
      }
    }
    names.push_back(name.value_or(lookup.Utf8(element)));
  }
  return names;
}

std::string ModsWords(const std::vector<std::string>& mods) {
  std::string words = mods.size() == 1 ? "the mod " : "the mods ";
  for (std::size_t i = 0; i < mods.size(); ++i) {
    if (i > 0) words += i + 1 == mods.size() ? " and " : ", ";
    words += mods[i];
  }
  return words;
}

std::string NewerFormatWords(std::string_view format) {
  return "written by a newer version of the game: save format " + std::string(format) +
         "; this editor knows formats 1 to " + std::to_string(kNewestFormat) +
         ", so it changes nothing in it";
}

void RefuseNewerFormat(JsonLookup& lookup, std::string_view whose) {
  if (const std::optional<std::string> newer = NewerFormat(lookup)) {
    // Refused before any file is touched, wherever it is asked.
    NewerSaveFormat refused(std::string(whose) + " was " + NewerFormatWords(*newer));
    refused.SayNothingChanged();
    throw refused;
  }
}

void RefuseNewerFormat(SaveDocument& save, std::string_view whose) {
  if (!save.Fault()) RefuseNewerFormat(save.Lookup(), whose);
}

std::string FindingText(const LoadFinding& finding) {
  return (finding.path.empty() ? std::string("the save") : finding.path) + ": " + finding.message;
}

bool HasErrors(const std::vector<LoadFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const LoadFinding& finding) {
    return finding.severity == Severity::kError;
  });
}

namespace {

// A finding as an edit is judged by it: its path without indexes (an element removed before it
// moves it, and it is still the same finding) and its words.
std::string EditKey(const LoadFinding& finding) {
  std::string key;
  bool inIndex = false;
  for (const char c : finding.path) {
    if (c == '[') inIndex = true;
    if (!inIndex) key += c;
    if (c == ']') inIndex = false;
  }
  return key + '\n' + finding.message;
}

// Throws naming what `found` (the findings after an edit) holds beyond what `before` gives.
void RefuseNewFindings(const std::vector<LoadFinding>& found,
                       const std::function<std::vector<LoadFinding>()>& before) {
  if (found.empty()) return;
  // Only a result with findings is checked as it was before, to tell which the edit brought.
  std::multiset<std::string> had;
  for (const LoadFinding& finding : before()) had.insert(EditKey(finding));
  std::string errors;
  std::string warnings;
  for (const LoadFinding& finding : found) {
    const auto same = had.find(EditKey(finding));
    if (same != had.end()) {
      had.erase(same);
      continue;
    }
    std::string& list = finding.severity == Severity::kError ? errors : warnings;
    list += (list.empty() ? "" : "; ") + FindingText(finding);
  }
  if (!errors.empty())
    throw UnloadableEdit("The game would not load the save after this change: " + errors);
  if (!warnings.empty())
    throw UnloadableEdit("The game would not keep this change as it is: " + warnings);
}

}  // namespace

void CheckEditLoads(EncodedText before, EncodedText after, GrammarChecked checked) {
  RefuseNewFindings(CheckSave(after, checked), [&] { return CheckSave(before, checked); });
}

void CheckEditLoads(SaveDocument& before, EncodedText after) {
  RefuseNewFindings(CheckSave(after, GrammarChecked::kYes), [&] { return CheckSave(before); });
}

void CheckEditLoads(std::string_view before, std::string_view after) {
  CheckEditLoads(EncodedText{before, TextEncoding::kUtf8}, EncodedText{after, TextEncoding::kUtf8});
}

}  // namespace quillmarch
