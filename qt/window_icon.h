#pragma once

#include <QIcon>

namespace quindle {

// The program's icon (app/quindle.svg, built into the program) at the sizes that title bars,
// task bars and window switchers ask for.
QIcon WindowIcon();

}  // namespace quindle
