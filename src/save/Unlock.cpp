#include "save/Unlock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "common/Failure.h"
#include "save/Catalogues.h"
#include "save/Json.h"
#include "save/JsonPath.h"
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

class Unlocker {
 public:
  explicit Unlocker(std::string_view save) : text_(save) {}

  // What unlock can give: the ids "all" takes, each held where giving it changes nothing.
  // Each id is tried as unlock would do it, stopped at its first change: the text never
  // changes, so one lookup serves every id.
  UnlockChoices Choices() {
    UnlockRequest all;
    all.allResearch = all.allPlatforms = all.allTopics = true;
    JsonLookup lookup(EncodedText{text_, TextEncoding::kUtf8});
    const Probing probing(*this, lookup);
    const auto choices = [this](const std::vector<std::string>& ids, auto request) {
      std::vector<UnlockChoice> listed;
      for (const std::string& id : ids) {
        bool held = true;
        try {
          request(*this, id);
        } catch (const WouldChange&) {
          held = false;
        }
        listed.push_back({id, held});
      }
      return listed;
    };
    return {
        choices(ResearchIds(all), [](Unlocker& u, const std::string& id) { u.UnlockResearch(id); }),
        choices(PlatformIds(all), [](Unlocker& u, const std::string& id) { u.License(id); }),
        choices(TopicIds(all), [](Unlocker& u, const std::string& id) { u.AddTopic(id); })};
  }

  Unlocked Run(const UnlockRequest& request) {
    const std::vector<std::string> research = ResearchIds(request);
    const std::vector<std::string> platforms = PlatformIds(request);
    const std::vector<std::string> topics = TopicIds(request);
    for (const std::string& id : research) UnlockResearch(id);
    for (const std::string& id : platforms) License(id);
    for (const std::string& id : topics) AddTopic(id);
    Unlocked unlocked;
    unlocked.done = std::move(done_);
    if (text_ != original_) unlocked.text = std::move(text_);
    return unlocked;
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

  // What Put throws instead of changing the text while Choices tries the ids.
  struct WouldChange {};
  // Choices' lookup, in use while it lives.
  class Probing {
   public:
    Probing(Unlocker& unlocker, JsonLookup& lookup) : unlocker_(unlocker) {
      unlocker_.probe_ = &lookup;
    }
    Probing(const Probing&) = delete;
    Probing& operator=(const Probing&) = delete;
    ~Probing() { unlocker_.probe_ = nullptr; }

   private:
    Unlocker& unlocker_;
  };

  // The JSON text at `path`; none where there is no such value.
  std::optional<std::string> Value(std::string_view path) const {
    if (probe_ != nullptr) {
      const std::optional<FoundValue> found = probe_->TryFind(ParseJsonPath(path));
      return found ? std::optional(probe_->Utf8(found->span)) : std::nullopt;
    }
    try {
      const FoundValue found = FindJsonValue(text_, ParseJsonPath(path));
      return text_.substr(found.span.begin, found.span.end - found.span.begin);
    } catch (const Failure&) {
      return std::nullopt;
    }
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

  void Put(std::string_view path, const std::string& value) {
    if (probe_ != nullptr) throw WouldChange{};
    const FoundValue found = FindJsonValue(text_, ParseJsonPath(path));
    text_.replace(found.span.begin, found.span.end - found.span.begin, value);
  }

  // A company list's elements; a Failure where it is no list, as check says too.
  std::vector<std::string> List(std::string_view name) const {
    const std::string path = "company." + std::string(name);
    const std::optional<std::string> list = Value(path);
    if (!list || KindOf(*list) != JsonKind::kArray)
      throw Failure(path + " is no list, as the game reads it: `check` names what is wrong");
    std::vector<std::string> elements;
    for (const std::string_view element : ElementTexts(*list)) elements.emplace_back(element);
    return elements;
  }

  void PutList(std::string_view name, const std::vector<std::string>& elements) {
    std::string array = "[";
    for (std::size_t i = 0; i < elements.size(); ++i) array += (i == 0 ? "" : ",") + elements[i];
    Put("company." + std::string(name), array + "]");
  }

  static bool Holds(const std::vector<std::string>& elements, std::string_view id) {
    return std::any_of(elements.begin(), elements.end(),
                       [&](const std::string& element) { return IdOf(element) == id; });
  }

  // Adds `element` to a list that holds no element of its id; removes every element of that id
  // from `from` ("" none). Whether anything changed.
  bool Move(std::string_view id, std::string_view from, std::string_view to,
            const std::string& element) {
    bool changed = false;
    if (!from.empty()) {
      std::vector<std::string> elements = List(from);
      const auto kept = std::remove_if(elements.begin(), elements.end(),
                                       [&](const std::string& e) { return IdOf(e) == id; });
      if (kept != elements.end()) {
        elements.erase(kept, elements.end());
        PutList(from, elements);
        changed = true;
      }
    }
    std::vector<std::string> elements = List(to);
    if (!Holds(elements, id)) {
      elements.push_back(element);
      PutList(to, elements);
      changed = true;
    }
    return changed;
  }

  static std::string Quoted(std::string_view id) { return '"' + EscapeJsonString(id) + '"'; }

  bool CompleteItem(std::string_view id) {
    return Move(id, "availableResearch", "researchCompleted", Quoted(id));
  }

  bool SetFlag(std::string_view flag) {
    if (Value("company.flags." + std::string(flag)) == "true") return false;
    if (!Value("company.flags")) {
      Put("company", *WithMemberValue(*Value("company"), "flags", "{}", true));
    }
    const std::optional<std::string> flags =
        WithMemberValue(*Value("company.flags"), flag, "true", true);
    if (!flags) return false;
    Put("company.flags", *flags);
    return true;
  }

  void UnlockResearch(const std::string& id) {
    bool changed = false;
    const auto effect = std::find_if(kProjectEffects.begin(), kProjectEffects.end(),
                                     [&](const ProjectEffect& e) { return e.project == id; });
    if (effect == kProjectEffects.end()) {
      changed = CompleteItem(id);
    } else {
      if (effect->addsItself) changed = CompleteItem(id);
      if (!effect->flag.empty()) changed = SetFlag(effect->flag) || changed;
      if (!effect->item.empty()) changed = CompleteItem(effect->item) || changed;
    }
    if (changed) done_.push_back("research done: " + id);
  }

  void License(const std::string& id) {
    if (Move(id, "availablePlatforms", "licencedPlatforms", "{\"id\":" + Quoted(id) + "}"))
      done_.push_back("licence: " + id);
  }

  void AddTopic(const std::string& id) {
    if (Move(id, "", "topics", "{\"id\":" + Quoted(id) + "}")) done_.push_back("topic: " + id);
  }

  std::string text_;
  const std::string original_{text_};
  std::vector<std::string> done_;
  JsonLookup* probe_ = nullptr;  // while Choices tries the ids
};

}  // namespace

Unlocked Unlock(std::string_view save, const UnlockRequest& request) {
  return Unlocker(save).Run(request);
}

UnlockChoices UnlockChoicesOf(std::string_view save) { return Unlocker(save).Choices(); }

}  // namespace quillmarch
