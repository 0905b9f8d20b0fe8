#pragma once

#include "app/CommandUpdateRules.h"

class CanvasController;
class CanvasServices;
class CFolvexDoc;

// Reads the update rules' snapshot from the environment, the document, the
// canvas and the main view on each update; nothing is cached.
class UpdateSnapshotBuilder {
public:
    struct Sources {
        const CFolvexDoc* document = nullptr;
        CanvasServices* canvas = nullptr;
        // The page canvas of the main view (read in place of canvas).
        const CanvasController* controller = nullptr;
        bool webMode = false;
        int look = 219;
        bool printPreview = false;
        bool clipboardHasElements = false;
        bool clipboardHasPage = false;
    };
    static UpdateSnapshot Take(const Sources& sources);
};
