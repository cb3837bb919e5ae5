#pragma once

class QWidget;

// Keeps a page's content in a centred column of at most MaximumWidth pixels, so that a wide or
// maximised window shows lines and buttons of a readable length instead of stretching them.
// A page whose content sits in a scroll area named "ContentScroll" keeps that area (and its
// scroll bar) at the window's edges and centres the content inside it; any other page's
// content moves into a column widget that the page centres.
class ReadableColumn {
public:
    static constexpr int MaximumWidth = 560;

    // Call once the page's form is set up.
    static void Apply(QWidget* page);
};
