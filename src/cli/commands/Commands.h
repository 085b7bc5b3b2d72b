#pragma once

#include "cli/Command.h"

namespace quillmarch::cli {

// Each command's declaration, one family a file (commands/<Family>.cpp); Registry.cpp lists
// them in the usage's order.

// ReadWrite.cpp: the company's values and staff, and any value by its path.
const Command& ReadCommand();
const Command& WriteCommand();
const Command& SetCommand();
const Command& UnlockCommand();
// Values.cpp: any value of the save, read by its path; the load check; what differs.
const Command& GetCommand();
const Command& TreeCommand();
const Command& SearchCommand();
const Command& DiffCommand();
const Command& CheckCommand();
// Slots.cpp: what each slot holds, and whole slots moved between slots, stores and files.
const Command& SlotsCommand();
const Command& ExportCommand();
const Command& ImportCommand();
const Command& CopyCommand();
// Rescue.cpp.
const Command& RescueCommand();
// Where.cpp.
const Command& WhereCommand();
// Backups.cpp: the backups, and putting one back.
const Command& BackupsCommand();
const Command& RestoreCommand();

}  // namespace quillmarch::cli
