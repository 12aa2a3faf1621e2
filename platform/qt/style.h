// The one look of every native control: the toolkit's classic "Windows"
// style in the classic system colours, as the program's own controls use.
#pragma once

namespace plat::qt {

// Sets the application's style and palette; call once QApplication exists.
void useClassicLook();

}  // namespace plat::qt
