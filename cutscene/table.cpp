#include "cutscene/table.h"
