#pragma once

class CanvasController;

// The commands that make the selected photo fill the page or the half of
// the spread that holds its centre, or turn it into the page's background
// or the background of its half. Each is one undo step and ends with
// nothing selected; they do nothing without a selected photo.
class PhotoPageCommands {
public:
    explicit PhotoPageCommands(CanvasController& canvas) : m_canvas(canvas) {}

    [[nodiscard]] bool OnShowAsFullPage(); // 34032 "整页显示照片"
    [[nodiscard]] bool OnShowAsHalfPage(); // 32802 "半页显示照片"
    // Only on a page that shows a whole page or spread.
    [[nodiscard]] bool OnUseAsBackground();     // 32801 "作为背景"
    [[nodiscard]] bool OnUseAsHalfBackground(); // 32803 "作为半背景"
    // One of the four by its command id; false for another id.
    bool Execute(int commandId);

private:
    enum class Target { FullPage, HalfPage, Background, HalfBackground };
    [[nodiscard]] bool run(Target target);

    CanvasController& m_canvas;
};
