#include "settings/register_mod.h"
