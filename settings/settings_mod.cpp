#include "settings/settings_mod.h"
