#include "save/LoadCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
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

// Members Company.load reads with .map and no guard: each must be an array.
constexpr auto kRequiredArrays = std::to_array<std::string_view>(
    {"notifications", "activeNotifications", "licencedPlatforms", "availablePlatforms", "staff",
     "topics", "availableResearch", "researchCompleted", "engines", "engineParts", "features"});

// The people each office level has desks for, the founder's among them (levels 1 to 4).
constexpr std::array<std::size_t, 4> kOfficeStaff{1, 5, 5, 7};

std::string Indexed(std::string_view path, std::size_t index) {
  return std::string(path) + '[' + std::to_string(index) + ']';
}

class Checker {
 public:
  Checker(EncodedText save, GrammarChecked checked) : save_(save), checked_(checked) {}

  std::vector<LoadFinding> Run() {
    // The game's load starts with JSON.parse: a text it refuses is refused before all else.
    const std::optional<JsonFault> fault =
        checked_ == GrammarChecked::kNo ? CheckJsonGrammar(save_).fault : std::nullopt;
    if (fault) {
      // The finding names the path; its words say where in the text.
      Error(fault->path, FaultPlace(*fault) + "; the game says the slot is corrupt");
      return std::move(findings_);
    }
    std::optional<std::vector<JsonMember>> top = ObjectMembers(save_);
    if (!top) {
      Error("", "the save is no JSON object");
      return std::move(findings_);
    }
    saveMembers_ = std::move(*top);
    CheckVersion();
    std::optional<std::vector<JsonMember>> members;
    if (const std::optional<std::string_view> company =
            MemberValue(save_, saveMembers_, "company")) {
      company_ = {*company, save_.encoding};
      members = ObjectMembers(company_);
    }
    if (!members) {
      Error("company", "the save holds no company");
      return std::move(findings_);
    }
    companyMembers_ = std::move(*members);
    const std::optional<std::string_view> mods = Company("mods");
    unknown_ = mods && !ElementTexts(*mods).empty() ? Severity::kWarning : Severity::kError;
    CheckRequiredArrays();
    CheckIds();
    CheckPairs("researchCompleted", "availableResearch");
    CheckPairs("licencedPlatforms", "availablePlatforms");
    CheckStaff();
    CheckRules();
    return std::move(findings_);
  }

 private:
  // A member's value as UTF-8 JSON text: a view of UTF-8 text; of UTF-16LE, a conversion of
  // that member alone, kept while the check runs (the rules read a few of a big save's).
  std::optional<std::string_view> ValueOf(EncodedText object,
                                          const std::vector<JsonMember>& members,
                                          std::string_view name) const {
    const std::optional<std::string_view> bytes = MemberValue(object, members, name);
    if (!bytes || object.encoding == TextEncoding::kUtf8) return bytes;
    return converted_.emplace_back(Utf8Of({*bytes, object.encoding}));
  }

  std::optional<std::string_view> Company(std::string_view name) const {
    return ValueOf(company_, companyMembers_, name);
  }

  void Error(std::string path, std::string message) {
    findings_.push_back({Severity::kError, std::move(path), std::move(message)});
  }
  void Warning(std::string path, std::string message) {
    findings_.push_back({Severity::kWarning, std::move(path), std::move(message)});
  }

  // The values the rules cover (ValueRules.h), where the save holds them: one of another kind
  // than the game reads is an error, one out of its range a warning (the game copies numbers
  // as they are; save-fields.md §2.4). The save format is CheckVersion's.
  void CheckRules() {
    JsonLookup lookup(save_);
    const std::size_t staff = List("staff").size();
    for (const ValueRule& rule : kValueRules) {
      const std::string_view pattern = rule.pattern;
      if (pattern == "version") continue;
      const std::size_t any = pattern.find("[*]");
      const std::size_t count = any == std::string_view::npos ? 1 : staff;
      for (std::size_t i = 0; i < count; ++i) {
        std::string path(pattern);
        if (any != std::string_view::npos) path.replace(any, 3, "[" + std::to_string(i) + "]");
        const std::optional<FoundValue> found = lookup.TryFind(ParseJsonPath(path));
        if (!found) continue;
        const std::string json = lookup.Utf8(found->span);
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
    const std::optional<std::string_view> version = ValueOf(save_, saveMembers_, "version");
    const double value =
        version && KindOf(*version) == JsonKind::kNumber ? JsonNumberValue(*version) : std::nan("");
    if (!(value >= 1 && value <= 8 && value == std::floor(value)))
      Error("version", std::string(version ? *version : "nothing") +
                           " is no save format the game loads: it loads 1 to 8");
  }

  // A company member's elements; none where it is no array (told by CheckRequiredArrays).
  std::vector<std::string_view> List(std::string_view name) const {
    const std::optional<std::string_view> list = Company(name);
    if (!list || KindOf(*list) != JsonKind::kArray) return {};
    return ElementTexts(*list);
  }

  void CheckRequiredArrays() {
    for (const std::string_view name : kRequiredArrays) {
      const std::optional<std::string_view> value = Company(name);
      if (!value)
        Error("company." + std::string(name), "missing: the game reads it as an array");
      else if (KindOf(*value) != JsonKind::kArray)
        Error("company." + std::string(name),
              "is " + AKindName(KindOf(*value)) + ": the game reads it as an array");
    }
  }

  // How the game reads a list's elements, and what it does with one it cannot place:
  // - kDropped: research of any kind, looked up by id (a text, or an object's id); an id it
  //   does not know, or an element without one, is dropped without a word: a warning.
  // - kKept: platforms and topics, each an object whose id the game looks up; it keeps
  //   undefined or null for one it does not know (an error, but a warning where the save
  //   lists mods, which add ids), and reads members of what is no object: an error.
  enum class Unknown { kDropped, kKept };

  void CheckList(std::string_view path, const std::vector<std::string_view>& elements,
                 std::initializer_list<std::span<const std::string_view>> known,
                 std::string_view what, Unknown unknown) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const std::string at = Indexed(path, i);
      const JsonKind kind = KindOf(elements[i]);
      if (unknown == Unknown::kKept && kind != JsonKind::kObject) {
        Error(at, "is " + AKindName(kind) + ": the game reads each " + std::string(what) +
                      " as an object with an id, and likely fails in play");
        continue;
      }
      // A custom console is stored whole, with an id of its own.
      const std::optional<std::string_view> custom = MemberValue(elements[i], "isCustom");
      if (custom && *custom == "true") continue;
      const std::optional<std::string> id = IdOf(elements[i]);
      const bool isKnown = id && std::any_of(known.begin(), known.end(),
                                             [&](const auto& ids) { return IsKnown(ids, *id); });
      if (isKnown) continue;
      std::string message = id ? "\"" + *id + "\" is no " + std::string(what) + " the game knows"
                               : "holds no " + std::string(what) + " id";
      if (unknown == Unknown::kDropped) {
        Warning(at, message + ": the game drops it without a word");
      } else {
        findings_.push_back({unknown_, at,
                             message + ": the game keeps an empty entry in its place and likely "
                                       "fails in play"});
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
    for (const std::string_view platform : List("licencedPlatforms")) {
      const std::optional<std::string_view> custom = MemberValue(platform, "isCustom");
      const std::optional<std::string> id = IdOf(platform);
      if (custom && *custom == "true" && id) customIds_.push_back(*id);
    }
    for (const std::string& id : customIds_) customPlatforms_.push_back(id);
    const std::vector<std::string_view> engines = List("engines");
    for (std::size_t i = 0; i < engines.size(); ++i) {
      const std::string path = Indexed("company.engines", i) + ".parts";
      const std::optional<std::string_view> parts = MemberValue(engines[i], "parts");
      if (!parts || KindOf(*parts) != JsonKind::kArray) {
        Error(path, "is no array: the game reads an engine's parts as one");
        continue;
      }
      CheckList(path, ElementTexts(*parts), {research}, "research", kDropped);
    }
    for (const std::string_view engine : engines) {
      if (const std::optional<std::string_view> id = MemberValue(engine, "id"))
        engineIds_.push_back(*id);
    }
    const std::vector<std::string_view> games = List("gameLog");
    for (std::size_t i = 0; i < games.size(); ++i) {
      if (KindOf(games[i]) != JsonKind::kObject) {
        Error(Indexed("company.gameLog", i),
              "is " + AKindName(KindOf(games[i])) + ": the game reads each game as an object");
        continue;
      }
      CheckGame(Indexed("company.gameLog", i), games[i]);
    }
    const std::optional<std::string_view> current = Company("currentGame");
    if (current && KindOf(*current) == JsonKind::kObject)
      CheckGame("company.currentGame", *current);
  }

  void CheckGame(const std::string& path, std::string_view game) {
    // `needed`: the game reads the member without a guard (a game's genre: its reviews and
    // the achievements do), so that null fails too. Whether a game the game wrote can lack
    // one is not known: a missing member is let through.
    const auto check = [&](std::string_view member, std::span<const std::string_view> known,
                           std::string_view what, bool needed) {
      const std::optional<std::string_view> value = MemberValue(game, member);
      const std::string at = path + "." + std::string(member);
      if (!value || *value == "null") {
        if (needed && value)
          Error(at, "is null: the game reads the " + std::string(what) +
                        " of every game, and likely fails in play");
        return;
      }
      const std::optional<std::string> id = IdOf(*value);
      if (id && IsKnown(known, *id)) return;
      findings_.push_back({unknown_, at,
                           (id ? "\"" + *id + "\" is no " + std::string(what) + " the game knows"
                               : "holds no " + std::string(what)) +
                               ": the game likely fails in play"});
    };
    check("genre", Genres(), "genre", true);
    check("secondGenre", Genres(), "genre", false);
    check("topic", Topics(), "topic", false);
    const auto list = [&](std::string_view member) -> std::vector<std::string_view> {
      const std::optional<std::string_view> value = MemberValue(game, member);
      if (!value || KindOf(*value) != JsonKind::kArray) return {};
      return ElementTexts(*value);
    };
    const std::optional<std::string_view> platforms = MemberValue(game, "platforms");
    if (platforms && KindOf(*platforms) != JsonKind::kArray)
      Error(path + ".platforms", "is " + AKindName(KindOf(*platforms)) +
                                     ": the game reads a game's platforms as an array, and "
                                     "likely fails in play");
    CheckList(path + ".features", list("features"), {ResearchItems()}, "research",
              Unknown::kDropped);
    CheckList(path + ".platforms", list("platforms"), {platformIds_, customPlatforms_}, "platform",
              Unknown::kKept);
    // Engines are numbered as they are built and never removed, so a game's engine_id always
    // names one; where none has it, the game loads the game without its engine.
    const std::optional<std::string_view> engine = MemberValue(game, "engine_id");
    if (!engine || *engine == "null") return;
    const bool built = std::any_of(engineIds_.begin(), engineIds_.end(), [&](std::string_view id) {
      return id == *engine ||
             (KindOf(id) == JsonKind::kNumber && KindOf(*engine) == JsonKind::kNumber &&
              JsonNumberValue(id) == JsonNumberValue(*engine));
    });
    if (!built)
      Warning(path + ".engine_id", std::string(*engine) +
                                       " is no engine of company.engines: the game loads the "
                                       "game without its engine");
  }

  void CheckPairs(std::string_view first, std::string_view second) {
    std::set<std::string> ids;
    for (const std::string_view element : List(first)) {
      if (const std::optional<std::string> id = IdOf(element)) ids.insert(*id);
    }
    const std::vector<std::string_view> others = List(second);
    for (std::size_t i = 0; i < others.size(); ++i) {
      const std::optional<std::string> id = IdOf(others[i]);
      if (id && ids.contains(*id))
        Warning(Indexed("company." + std::string(second), i),
                "\"" + *id + "\" is also in company." + std::string(first) +
                    ": the game offers it again");
    }
  }

  void CheckStaff() {
    const std::optional<std::string_view> levelText = Company("currentLevel");
    double level =
        levelText && KindOf(*levelText) == JsonKind::kNumber ? JsonNumberValue(*levelText) : 1;
    if (!(level >= 1 && level <= 4 && level == std::floor(level))) {
      Error("company.currentLevel",
            "is no office level the game has: it has 1 to 4, and likely fails in play");
      return;
    }
    const std::size_t office = kOfficeStaff[static_cast<std::size_t>(level) - 1];
    const std::vector<std::string_view> staff = List("staff");
    // The game seats whoever it has; what does not fit shows oddly, and nothing fails.
    if (staff.size() > office)
      Warning("company.staff", std::to_string(staff.size()) + " members, and the office at level " +
                                   std::to_string(static_cast<int>(level)) + " has desks for " +
                                   std::to_string(office));
    std::set<double> desks;
    for (std::size_t i = 0; i < staff.size(); ++i) {
      const std::optional<std::string_view> slot = MemberValue(staff[i], "slot");
      const double desk =
          slot && KindOf(*slot) == JsonKind::kNumber ? JsonNumberValue(*slot) : std::nan("");
      const std::string path = Indexed("company.staff", i) + ".slot";
      if (!(desk >= 0 && desk < static_cast<double>(office) && desk == std::floor(desk)))
        Warning(path, "is no desk of the office: it has desks 0 to " + std::to_string(office - 1));
      else if (!desks.insert(desk).second)
        Warning(path, "is another member's desk too");
    }
  }

  EncodedText save_;
  GrammarChecked checked_;
  std::vector<std::string_view> platformIds_;
  std::vector<std::string> customIds_;
  std::vector<std::string_view> customPlatforms_;  // views of customIds_
  std::vector<std::string_view> engineIds_;        // as their JSON text
  EncodedText company_;
  mutable std::deque<std::string>
      converted_;  // the members converted so far; views of them stay valid
  // The members of the save and of its company, listed once: the rules look up some twenty
  // of the company's, and listing a big company again for each would cost a pass each.
  std::vector<JsonMember> saveMembers_;
  std::vector<JsonMember> companyMembers_;
  Severity unknown_ = Severity::kError;
  std::vector<LoadFinding> findings_;
};

}  // namespace

std::vector<LoadFinding> CheckSave(EncodedText save, GrammarChecked checked) {
  return Checker(save, checked).Run();
}

std::vector<LoadFinding> CheckSave(std::string_view save) {
  return CheckSave(EncodedText{save, TextEncoding::kUtf8});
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

}  // namespace

void CheckEditLoads(EncodedText before, EncodedText after, GrammarChecked checked) {
  const std::vector<LoadFinding> found = CheckSave(after, checked);
  if (found.empty()) return;
  // Only a result with findings is checked as it was before, to tell which the edit brought.
  std::multiset<std::string> had;
  for (const LoadFinding& finding : CheckSave(before, checked)) had.insert(EditKey(finding));
  std::string errors;
  std::string warnings;
  for (const LoadFinding& finding : found) {
    const auto same = had.find(EditKey(finding));
    if (same != had.end()) {
      had.erase(same);
      continue;
    }
    std::string& list = finding.severity == Severity::kError ? errors : warnings;
    list += (list.empty() ? "" : "; ") + (finding.path.empty() ? "the save" : finding.path) + ": " +
            finding.message;
  }
  if (!errors.empty())
    throw UnloadableEdit("The game would not load the save after this change: " + errors);
  if (!warnings.empty())
    throw UnloadableEdit("The game would not keep this change as it is: " + warnings);
}

void CheckEditLoads(std::string_view before, std::string_view after) {
  CheckEditLoads(EncodedText{before, TextEncoding::kUtf8}, EncodedText{after, TextEncoding::kUtf8});
}

}  // namespace quillmarch
