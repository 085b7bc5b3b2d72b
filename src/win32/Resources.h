#pragma once

// The program's resources (quillmarch.rc).
#define IDI_PROGRAM 1
#define IDB_BANNER 2
