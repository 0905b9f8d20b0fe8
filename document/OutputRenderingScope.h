#pragma once

// Holds the environment's output rendering flag while pages are rendered for
// export, print or upload, and puts it back at the end, also when the render
// throws. The flag counts the renders, so pages rendered on several threads
// at once keep it set until the last one ends.
class OutputRenderingScope {
public:
    OutputRenderingScope();
    ~OutputRenderingScope();
    OutputRenderingScope(const OutputRenderingScope&) = delete;
    OutputRenderingScope& operator=(const OutputRenderingScope&) = delete;
};
