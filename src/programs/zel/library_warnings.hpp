// What the package manager's library warns of while a command runs (a linked folder left out
// of a pack, an old install replaced), shown to the user as "warning: ..." lines on standard
// error; its other records stay unshown.
#pragma once

namespace zel_cli {

void show_library_warnings();

} // namespace zel_cli
