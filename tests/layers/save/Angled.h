#pragma once

// A file of the save layer that reaches a layer above through the angled form; the
// GoogleTest header is no layer and passes.
#include <gtest/gtest.h>
#include <window/Presenter.h>
