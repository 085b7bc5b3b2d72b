// where: the places looked at for the game's store, and the store and cloud folder used.
#include "cli/JsonWriter.h"
#include "cli/OptionGroups.h"
#include "cli/commands/Commands.h"
#include "locate/StoreFinder.h"

namespace quillmarch::cli {
namespace {

// Succeeds whether or not a store turns up: finding none is an answer here, so both forms of
// output return 0 and the list of places shows what was tried.
int RunWhere(const Options& options, Context& context) {
  const StoreSearch search = FindGameStore(context.environment);
  const std::optional<std::string> store =
      search.found ? std::optional(search.found->storePath) : std::nullopt;
  // May be empty even when a store was found, so the output handles the two values apart.
  const std::optional<std::string> cloud = search.found ? search.found->cloudFolder : std::nullopt;
  std::ostream& out = context.out;
  if (options.json) {
    JsonWriter json(out);
    json.BeginObject().Key("places").BeginArray();
    for (const StorePlace& place : search.places)
      json.BeginObject()
          .Key("path")
          .String(place.path)
          .Key("exists")
          .Bool(place.exists)
          .EndObject();
    // In JSON a missing store or cloud folder goes through StringOrNull, where the plain text
    // below prints "none found" or "none".
    json.EndArray().Key("store").StringOrNull(store).Key("cloudFolder").StringOrNull(cloud);
    json.EndObject();
    return 0;
  }
  out << "Places looked at for the game's store, in order:\n";
  for (const StorePlace& place : search.places)
    out << (place.exists ? "  found    " : "  missing  ") << place.path << '\n';
  out << "Store used: " << store.value_or("none found") << '\n';
  out << "Steam Cloud folder: " << cloud.value_or("none") << '\n';
  return 0;
}

}  // namespace

const Command& WhereCommand() {
  // Static, so that the command is built once, at the first call, and the reference returned stays
  // valid afterwards.
  static const Command command{
      .name = "where",
      .groups = {&kJsonOption},
      .summary =
          "Shows the places looked at for the game's store, in order, and the store and "
          "the Steam Cloud folder the Offline source uses.",
      .run = RunWhere,
  };
  return command;
}

}  // namespace quillmarch::cli
