#pragma once

#include <QIcon>

namespace quindle {

// The program's icon (app/quindle.svg), drawn by the build at the sizes that title bars, task bars
// and window switchers ask for, and built into the program.
QIcon WindowIcon();

}  // namespace quindle
