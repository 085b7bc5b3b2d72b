#include "save/Unlock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "common/Failure.h"
#include "save/Catalogues.h"
#include "save/Json.h"
#include "save/JsonPath.h"
#include "save/SaveEdit.h"
#include "save/SlotHeader.h"

namespace quillmarch {
namespace {

// Parts every engine starts with, never researched.
constexpr auto kStartingParts =
    std::to_array<std::string_view>({"Text Based", "2D Graphics V1", "Basic Sound"});
// Lab projects the game completes on the game in development, not on the company.
constexpr auto kGameProjects =
    std::to_array<std::string_view>({"AAAMarketingCampaign", "AAACustomHardware"});

// What finishing a lab project does beyond adding its id (the game's own bigProjects).
struct ProjectEffect {
  std::string_view project;
  std::string_view flag;  // company.flags member set to true; "" none
  std::string_view item;  // research item added to researchCompleted; "" none
  bool addsItself;
};
constexpr auto kProjectEffects = std::to_array<ProjectEffect>({
    {"3D Graphics V6 Project", "graphicsV6", "3D Graphics V6", false},
    {"3D Graphics V7 Project", "graphicsV7", "3D Graphics V7", false},
    {"Grid", "grid", "", true},
    {"hardware", "customHardwareResearched", "", false},
    {"ownConvention", "customConference", "", false},
    {"opportunityInternet", "", "", true},
    {"sublicenseEngines", "", "", true},
    {"MMO", "", "", true},
    {"AAA", "", "", true},
});

// Whether an unlock is done, or only asked whether it would change anything.
enum class Mode { kDo, kAsk };

// Unlocks in one save as the game does: each list the game reads is taken from the text once,
// changed here, and put back whole where it changed, with the flags set, by one SaveEdit.
class Unlocker {
 public:
  explicit Unlocker(SaveEdit& edit) : edit_(edit), lookup_(edit.Lookup()) {}

  // What unlock can give: the ids "all" takes, each held where giving it changes nothing.
  UnlockChoices Choices() {
    UnlockRequest all;
    all.allResearch = all.allPlatforms = all.allTopics = true;
    const auto choices = [this](const std::vector<std::string>& ids, auto wouldChange) {
      std::vector<UnlockChoice> listed;
      listed.reserve(ids.size());
      for (const std::string& id : ids) listed.push_back({id, !wouldChange(*this, id)});
      return listed;
    };
    return {choices(ResearchIds(all),
                    [](Unlocker& u, const std::string& id) {
                      return u.UnlockResearch(id, Mode::kAsk);
                    }),
            choices(PlatformIds(all),
                    [](Unlocker& u, const std::string& id) { return u.License(id, Mode::kAsk); }),
            choices(TopicIds(all),
                    [](Unlocker& u, const std::string& id) { return u.AddTopic(id, Mode::kAsk); })};
  }

  std::vector<std::string> Run(const UnlockRequest& request) {
    const std::vector<std::string> research = ResearchIds(request);
    const std::vector<std::string> platforms = PlatformIds(request);
    const std::vector<std::string> topics = TopicIds(request);
    std::vector<std::string> done;
    for (const std::string& id : research) {
      if (UnlockResearch(id, Mode::kDo)) done.push_back("research done: " + id);
    }
    for (const std::string& id : platforms) {
      if (License(id, Mode::kDo)) done.push_back("licence: " + id);
    }
    for (const std::string& id : topics) {
      if (AddTopic(id, Mode::kDo)) done.push_back("topic: " + id);
    }
    PutBack();
    return done;
  }

 private:
  // Each id once, in the order given; an unknown one refused before anything changes.
  static void AddOnce(std::vector<std::string>& ids, std::string_view id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.emplace_back(id);
  }

  // Why the research `id` is nothing unlock gives this company; none where it is. The one
  // rule for an id named and for --all-research alike.
  std::optional<std::string> NotGivable(std::string_view id) const {
    const std::string quoted = "\"" + std::string(id) + "\"";
    if (IsKnown(kGameProjects, id))
      return quoted +
             " is a lab project the game finishes on the game in development, not on the "
             "company: unlock does not do it";
    if (!IsKnown(ResearchItems(), id) && !IsKnown(LabProjects(), id))
      return quoted + " is no research the game knows";
    if (IsKnown(kStartingParts, id))
      return quoted + " is a starting engine part: the game never researches it";
    if (id.starts_with("DRMV") && Value("company.flags.pirateMode").value_or("") != "true")
      return quoted + " is research of pirate mode, which this save does not play";
    return std::nullopt;
  }

  std::vector<std::string> ResearchIds(const UnlockRequest& request) const {
    std::vector<std::string> ids;
    for (const std::string& id : request.research) {
      if (const std::optional<std::string> why = NotGivable(id)) throw Failure(*why);
      AddOnce(ids, id);
    }
    if (!request.allResearch) return ids;
    for (const std::string_view id : ResearchItems()) {
      if (!NotGivable(id)) AddOnce(ids, id);
    }
    for (const std::string_view id : LabProjects()) {
      if (!NotGivable(id)) AddOnce(ids, id);
    }
    return ids;
  }

  std::vector<std::string> PlatformIds(const UnlockRequest& request) const {
    std::vector<std::string> ids;
    for (const std::string& id : request.platforms) {
      const PlatformInfo* platform = FindPlatform(id);
      if (platform == nullptr) throw Failure("\"" + id + "\" is no platform the game knows");
      if (!Released(*platform))
        throw Failure("\"" + id + "\" comes out in " + DateText(PublishedWeek(*platform)) +
                      ", after this save's date (" + DateText(Week()) + ")");
      AddOnce(ids, id);
    }
    if (!request.allPlatforms) return ids;
    for (const PlatformInfo& platform : Platforms()) {
      if (Released(platform)) AddOnce(ids, platform.id);
    }
    return ids;
  }

  static std::vector<std::string> TopicIds(const UnlockRequest& request) {
    std::vector<std::string> ids;
    for (const std::string& id : request.topics) {
      if (!IsKnown(Topics(), id)) throw Failure("\"" + id + "\" is no topic the game knows");
      AddOnce(ids, id);
    }
    if (request.allTopics) {
      for (const std::string_view id : Topics()) AddOnce(ids, id);
    }
    return ids;
  }

  // The JSON text at `path`; none where there is no such value.
  std::optional<std::string> Value(std::string_view path) const {
    const std::optional<FoundValue> found = lookup_.TryFind(ParseJsonPath(path));
    return found ? std::optional(lookup_.Utf8(found->span)) : std::nullopt;
  }

  double NumberAt(std::string_view path, double otherwise) const {
    const std::optional<std::string> value = Value(path);
    if (!value || KindOf(*value) != JsonKind::kNumber) return otherwise;
    return JsonNumberValue(*value);
  }

  // The save's week, and the week a platform comes out in this game (its length scales them).
  double Week() const {
    return std::floor(NumberAt("company.currentWeek", NumberAt("gameTime", 0) / 4000));
  }
  double PublishedWeek(const PlatformInfo& platform) const {
    return WeekOfDate(platform.published, NumberAt("flags.gameLengthModifier", 1));
  }
  bool Released(const PlatformInfo& platform) const { return PublishedWeek(platform) <= Week(); }

  static std::string DateText(double week) {
    const GameDate date = GameDateOf(week);
    return "year " + std::to_string(date.year) + " month " + std::to_string(date.month) + " week " +
           std::to_string(date.week);
  }

  // A company list as unlock changes it: its elements' JSON texts, and whether they changed.
  struct List {
    std::vector<std::string> elements;
    bool changed = false;
  };

  // A company list's elements, read once; a Failure where it is no list, as check says too.
  List& ListOf(std::string_view name) {
    const auto listed = lists_.find(name);
    if (listed != lists_.end()) return listed->second;
    const std::string path = "company." + std::string(name);
    const std::vector<JsonSpan>* elements = lookup_.ElementsAt(ParseJsonPath(path));
    if (elements == nullptr)
      throw Failure(path + " is no list, as the game reads it: `check` names what is wrong");
    List list;
    for (const JsonSpan element : *elements) list.elements.push_back(lookup_.Utf8(element));
    return lists_.emplace(std::string(name), std::move(list)).first->second;
  }

  static bool Holds(const std::vector<std::string>& elements, std::string_view id) {
    return std::any_of(elements.begin(), elements.end(),
                       [&](const std::string& element) { return IdOf(element) == id; });
  }

  // Adds `element` to a list that holds no element of its id; removes every element of that id
  // from `from` ("" none). Whether anything changed (or, asked, would).
  bool Move(std::string_view id, std::string_view from, std::string_view to,
            const std::string& element, Mode mode) {
    bool changed = false;
    if (!from.empty()) {
      List& list = ListOf(from);
      changed = Holds(list.elements, id);
      if (changed && mode == Mode::kDo) {
        std::erase_if(list.elements, [&](const std::string& e) { return IdOf(e) == id; });
        list.changed = true;
      }
    }
    List& list = ListOf(to);
    if (!Holds(list.elements, id)) {
      if (mode == Mode::kDo) {
        list.elements.push_back(element);
        list.changed = true;
      }
      changed = true;
    }
    return changed;
  }

  static std::string Quoted(std::string_view id) { return '"' + EscapeJsonString(id) + '"'; }

  bool CompleteItem(std::string_view id, Mode mode) {
    return Move(id, "availableResearch", "researchCompleted", Quoted(id), mode);
  }

  // Sets company.flags.<flag> to true where the flags are an object or not there at all.
  bool SetFlag(std::string_view flag, Mode mode) {
    if (std::find(flags_.begin(), flags_.end(), flag) != flags_.end()) return false;
    const std::optional<std::string> flags = Value("company.flags");
    if (flags && KindOf(*flags) != JsonKind::kObject) return false;
    if (Value("company.flags." + std::string(flag)) == "true") return false;
    if (mode == Mode::kDo) flags_.emplace_back(flag);
    return true;
  }

  bool UnlockResearch(const std::string& id, Mode mode) {
    const auto effect = std::find_if(kProjectEffects.begin(), kProjectEffects.end(),
                                     [&](const ProjectEffect& e) { return e.project == id; });
    if (effect == kProjectEffects.end()) return CompleteItem(id, mode);
    bool changed = false;
    if (effect->addsItself) changed = CompleteItem(id, mode);
    if (!effect->flag.empty()) changed = SetFlag(effect->flag, mode) || changed;
    if (!effect->item.empty()) changed = CompleteItem(effect->item, mode) || changed;
    return changed;
  }

  bool License(const std::string& id, Mode mode) {
    return Move(id, "availablePlatforms", "licencedPlatforms", "{\"id\":" + Quoted(id) + "}", mode);
  }

  bool AddTopic(const std::string& id, Mode mode) {
    return Move(id, "", "topics", "{\"id\":" + Quoted(id) + "}", mode);
  }

  // Each list that changed put back whole, compact between its elements; each flag set, in
  // the flags object, or in one made where the company has none.
  void PutBack() {
    for (const auto& [name, list] : lists_) {
      if (!list.changed) continue;
      std::string array = "[";
      for (std::size_t i = 0; i < list.elements.size(); ++i)
        array += (i == 0 ? "" : ",") + list.elements[i];
      edit_.Set(ParseJsonPath("company." + name), array + "]");
    }
    if (flags_.empty()) return;
    if (Value("company.flags")) {
      for (const std::string& flag : flags_)
        edit_.SetMember(ParseJsonPath("company.flags"), flag, "true");
      return;
    }
    std::string flags = "{";
    for (std::size_t i = 0; i < flags_.size(); ++i)
      flags += (i == 0 ? "\"" : ",\"") + EscapeJsonString(flags_[i]) + "\":true";
    edit_.SetMember(ParseJsonPath("company"), "flags", flags + "}");
  }

  SaveEdit& edit_;
  JsonLookup& lookup_;
  std::map<std::string, List, std::less<>> lists_;
  std::vector<std::string> flags_;  // to be set to true
};

}  // namespace

std::vector<std::string> Unlock(SaveEdit& edit, const UnlockRequest& request) {
  return Unlocker(edit).Run(request);
}

Unlocked Unlock(std::string_view save, const UnlockRequest& request) {
  JsonLookup lookup({save, TextEncoding::kUtf8});
  SaveEdit edit(lookup);
  Unlocked unlocked;
  unlocked.done = Unlock(edit, request);
  unlocked.text = edit.Result();
  return unlocked;
}

UnlockChoices UnlockChoicesOf(std::string_view save) {
  JsonLookup lookup({save, TextEncoding::kUtf8});
  SaveEdit edit(lookup);
  return Unlocker(edit).Choices();
}

}  // namespace quillmarch
