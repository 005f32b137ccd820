#include "cutscene/pak.h"
