#pragma once

// A file of the save layer that climbs out of its folder to a layer above.
#include "../window/Presenter.h"
