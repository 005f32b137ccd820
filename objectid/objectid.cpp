#include "objectid/objectid.h"
