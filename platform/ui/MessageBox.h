#pragma once

namespace platform::ui {

// Shows platform::ShowMessage's texts in a QMessageBox. Loading this library
// installs it; programs call it as well, so that they need the library.
void InstallMessageBox();

} // namespace platform::ui
