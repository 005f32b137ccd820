#pragma once

// The escaped forms of texts live with the other text helpers.
#include "common/text.h"
