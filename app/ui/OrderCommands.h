#pragma once

#include "online/OrderUpload.h"

#include <functional>

class CFolvexView;
class QWidget;

// The ordering commands of the main view: 138 "制作" (OnSubmitAlbum), 32816
// "获得本画册单价" (OnGetAlbumPrice) and 32826 "定单清单" (OnOrderList).
namespace order_commands {

void Install(CFolvexView& view);

void OnSubmitAlbum(CFolvexView& view);
void OnGetAlbumPrice(CFolvexView& view);
void OnOrderList(CFolvexView& view);

// The overwrite question asked from a worker: shown on the window thread.
int AskOverwriteFromWorker(QWidget* owner, const QString& question);

} // namespace order_commands
