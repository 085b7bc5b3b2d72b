#pragma once

// A file of the save layer for the layering check's test: the first include is of a layer
// below, the second of one above.
#include "encoding/Utf8.h"
#include "window/Presenter.h"
