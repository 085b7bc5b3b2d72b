#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/SaveEdit.h"

namespace quillmarch {

// What `unlock` gives a company, as the game itself does it: research done, platform licences,
// topics. Each list may name ids more than once; "all" takes every id the game knows.
struct UnlockRequest {
  std::vector<std::string> research;  // research items and lab projects
  std::vector<std::string> platforms;
  std::vector<std::string> topics;
  bool allResearch = false;
  bool allPlatforms = false;
  bool allTopics = false;

  bool Empty() const {
    return research.empty() && platforms.empty() && topics.empty() && !allResearch &&
           !allPlatforms && !allTopics;
  }
};

struct Unlocked {
  std::optional<std::string> text;  // none: the company had all of it already
  std::vector<std::string> done;    // one line each: "research: Grid", "licence: Wuu", ...
};

// Unlocks in the save's JSON text (UTF-8) what `request` names, as the game does: research
// moves from company.availableResearch to company.researchCompleted; a lab project also sets
// the flags and adds the items the game's own project does (3D Graphics V6 Project:
// flags.graphicsV6 and "3D Graphics V6"; Grid: flags.grid; hardware: only
// flags.customHardwareResearched; ownConvention: flags.customConference); a licence moves from
// company.availablePlatforms to company.licencedPlatforms, only for a platform released by the
// save's date; a topic is added to company.topics once. Throws a Failure naming an unknown
// id, a platform not yet released, or a project done for a game in development; nothing is
// changed then.
Unlocked Unlock(std::string_view save, const UnlockRequest& request);
// The same gathered into `edit` with the other edits of one change, in the text's own
// encoding; what it did, one line each.
std::vector<std::string> Unlock(SaveEdit& edit, const UnlockRequest& request);

// One id that unlock can give a company, and whether it has it already (unlocking it would
// change nothing).
struct UnlockChoice {
  std::string id;
  bool held = false;
  friend bool operator==(const UnlockChoice&, const UnlockChoice&) = default;
};

// What unlock can give this save's company, in the game's catalogue order, as the lists with
// check boxes show it: the research items and lab projects that --all-research takes, the
// platforms released by the save's date, every topic. Throws as Unlock does where a list the
// game reads is no list.
struct UnlockChoices {
  std::vector<UnlockChoice> research;
  std::vector<UnlockChoice> platforms;
  std::vector<UnlockChoice> topics;
};
UnlockChoices UnlockChoicesOf(std::string_view save);

}  // namespace quillmarch
