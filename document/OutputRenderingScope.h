#pragma once

// Holds the environment's output rendering flag at 1 while pages are
// rendered for export, print or upload, and puts it back to 0 at the end,
// also when the render throws.
class OutputRenderingScope {
public:
    OutputRenderingScope();
    ~OutputRenderingScope();
    OutputRenderingScope(const OutputRenderingScope&) = delete;
    OutputRenderingScope& operator=(const OutputRenderingScope&) = delete;
};
