#pragma once

// Marks the calling thread as rendering pages for export, print or upload
// while it lives, also when the render throws: elements then leave out what
// only the canvas shows (empty title boxes, placeholder texts). Renders on
// other threads meanwhile (the canvas, page previews) stay screen renders;
// the page renderer's helper threads take the mark of the thread they help.
// The environment's m_outputRendering counts the scopes of all threads.
class OutputRenderingScope {
public:
    OutputRenderingScope();
    ~OutputRenderingScope();
    OutputRenderingScope(const OutputRenderingScope&) = delete;
    OutputRenderingScope& operator=(const OutputRenderingScope&) = delete;

    // Whether the calling thread renders for output.
    [[nodiscard]] static bool Active();
};
