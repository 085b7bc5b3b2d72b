#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "save/Slot.h"
#include "save/SlotMove.h"

namespace quillmarch {

// One save with its header, each the UTF-8 JSON text the game stored.
struct SaveWithHeader {
  std::optional<std::string> header;  // none where the slot had no header
  std::string save;
};

// A slot as an export file carries it: the save and its header, and the level snapshots
// L1 .. L4 of the same company.
struct SlotExport {
  Slot slot = Slot::k1;  // the slot it came from
  SaveWithHeader main;
  std::array<std::optional<SaveWithHeader>, kSnapshotLevels> snapshots;
  // Read from a file whose texts were not in the form the game writes (indented, CRLF line
  // ends): they are held compact, as the game writes them.
  bool compacted = false;
  // What the file holds as the game left it and an import takes so, one sentence each: a
  // header that lags its save or names another company (the game writes it anew when it next
  // saves the slot), a snapshot without a header (shown on the load screen without one).
  std::vector<std::string> notes;
};

// The file: UTF-8 JSON, {"format":"quillmarch-slot","version":1,"slot":"1","header":{...},
// "save":{...},"snapshots":{"1L1":{"header":{...},"save":{...}},...}}. The save and the headers
// are the texts as stored, set in as JSON values, never written anew, so that reading the
// file gives them back byte for byte.
inline constexpr std::string_view kExportFormat = "quillmarch-slot";
inline constexpr int kExportVersion = 1;
inline constexpr std::string_view kExportExtension = ".gdtsave";

// The file's text handed to `write` a piece at a time, each save as it stands (never copied).
// Throws Failure naming the slot where the save or a header is not JSON text, before the first
// piece.
void WriteExport(const SlotExport& slot, const std::function<void(std::string_view)>& write);
// The file's text whole; throws as WriteExport does.
std::string ExportText(const SlotExport& slot);
// Reads an export file's text; `file` names it in messages. Throws Failure, saying what is
// wrong, for a text that is not JSON (damaged), not such an export, of a newer version, or
// that holds no save the game would load as a Write would leave it: every number the game
// must hold a number it can hold, each header agreeing with its save (company, cash, fans),
// every snapshot of the save's own company. Texts are taken in the form the game writes.
// The file's text is taken: its save is cut out of it where it lies.
SlotExport ReadExport(std::string text, const std::string& file);

}  // namespace quillmarch
