#pragma once

// A header of a layer above save, for the layering check's test.
