#pragma once

#include "online/OrderUpload.h"

#include <functional>

class CFolvexView;
class QWidget;

// The ordering commands of the main view: 138 "制作" (OnSubmitAlbum), 32816
// "获得本画册单价" (OnGetAlbumPrice) and 32826 "定单清单" (OnOrderList).
namespace order_commands {

// Runs the command of an Order row of the view's table; false for other ids.
bool Run(CFolvexView& view, int id);

// Each asks the service on a worker first and comes back at once; its
// dialogs follow the answer. A second click meanwhile is ignored.
void OnSubmitAlbum(CFolvexView& view);
void OnGetAlbumPrice(CFolvexView& view);
void OnOrderList(CFolvexView& view);

// From the click until the command's last dialog closed.
[[nodiscard]] bool Running(const CFolvexView& view);

// The overwrite question asked from a worker: shown on the window thread.
[[nodiscard]] int AskOverwriteFromWorker(QWidget* owner, const QString& question);

} // namespace order_commands
