/*
 * Draws text windows into the screen's cells and remembers enough to move or remove them. Opening
 * checks the geometry, works out the outer rectangle with frame and shadow, saves what lies under
 * it and then calls the virtual Draw. Moving and closing rely on that stored rectangle, so it must
 * stay in step with the interior's corner and size. Border drawing widens the output area to the
 * whole screen, and Select narrows it to the interior again.
 */
#include "ui/window.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/exit.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/hints.h"

namespace tr8::ui {

namespace {

constexpr std::uint8_t kShade = 176;

struct FrameChars {
    std::uint8_t upperLeft, upperRight, lowerLeft, lowerRight, horizontal, vertical;
};
constexpr FrameChars kSingle{218, 191, 192, 217, 196, 179};
constexpr FrameChars kDouble{201, 187, 200, 188, 205, 186};

void PutCell(int x, int y, std::uint8_t character) {
    terminal::TheConsole().PutCell(x, y, character);
}

void WholeScreen() {
    SetOutputArea(1, 1, ScreenColumns(), ScreenRows());
}

}  // namespace

Window::Window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               const WindowStyle& windowStyle) {
    // While this constructor runs, the virtual Draw inside Init is Window::Draw. A derived type
    // with its own Draw starts from the default constructor and calls Init itself, as MessageLine
    // does.
    Init(x1, y1, x2, y2, windowStyle);
}

Window::~Window() {
    if (isOpen) Window::Done();
}

void Window::Init(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  const WindowStyle& windowStyle) {
    // An open window is closed before its fields are overwritten, since Done needs the old
    // rectangle to put the old background back.
    if (isOpen) Done();
    const int columns = ScreenColumns();
    const int rows = ScreenRows();
    const bool framed = windowStyle.frame != Frame::None;
    // The frame needs a cell on every side inside the screen; the shadow one more right and
    // below.
    if (framed && (x1 <= 1 || y1 <= 1 || y2 >= rows || x2 >= columns)) platform::RunTimeError(200);
    // The frame takes column x2 + 1 and the shadow x2 + 2, so on 80 columns x2 may be at most 78;
    // rows follow the same rule.
    if (windowStyle.shadow && (y2 > rows - 2 || x2 > columns - 2)) platform::RunTimeError(200);
    style = windowStyle;
    if (x1 < 1 || y1 < 1 || x1 > columns || y1 > rows || x2 > columns || y2 > rows || x2 < x1 ||
        y2 < y1) {
        platform::RunTimeError(200);
    }
    x = x1;
    y = y1;
    width_ = static_cast<std::int16_t>(x2 - x1 + 1);
    height_ = static_cast<std::int16_t>(y2 - y1 + 1);
    frameTopLeft = {x1, y1};
    frameBottomRight = {x2, y2};
    savedBackground.clear();
    hasSavedBackground = false;
    isOpen = true;

    terminal::TextColor(style.colours.foreground);
    terminal::TextBackground(style.colours.background);
    SetOutputArea(x1, y1, x2, y2);
    if (framed) {
        // An interior of (17, 7)-(51, 7) gives the rectangle (16, 6)-(52, 8), or (16, 6)-(53, 9)
        // with the shadow.
        const int s = style.shadow ? 1 : 0;
        frameTopLeft = {static_cast<std::int16_t>(x1 - 1), static_cast<std::int16_t>(y1 - 1)};
        frameBottomRight = {static_cast<std::int16_t>(x2 + 1 + s),
                            static_cast<std::int16_t>(y2 + 1 + s)};
    }
    // Saving has to come before Draw, or the window's own cells would be kept as background. The
    // screen calls take row before column.
    if (style.saveUnder) {
        SaveScreenRect(savedBackground, frameTopLeft.y, frameTopLeft.x, frameBottomRight.y,
                       frameBottomRight.x);
        hasSavedBackground = true;
    }
    Draw();
}

void Window::DrawFrameRow(bool top) {
    const bool shadow = style.shadow;
    const FrameChars& f = style.frame == Frame::Double ? kDouble : kSingle;
    const int left = frameTopLeft.x;
    const int topRow = frameTopLeft.y;
    // The stored corner includes the shadow, so one is taken off to find the border itself.
    const int right = frameBottomRight.x - (shadow ? 1 : 0);
    const int bottom = frameBottomRight.y - (shadow ? 1 : 0);
    const int row = top ? topRow : bottom;
    PutCell(left, row, top ? f.upperLeft : f.lowerLeft);
    for (int column = left + 1; column < right; ++column) PutCell(column, row, f.horizontal);
    PutCell(right, row, top ? f.upperRight : f.lowerRight);
    if (!top && shadow) {
        PutCell(right + 1, row, kShade);
        // The shade row starts one cell in from the left corner and ends under the shadow column:
        // a border from 16 to 52 gets shade from 17 to 53.
        for (int column = left + 1; column <= right + 1; ++column)
            PutCell(column, bottom + 1, kShade);
    }
}

void Window::Draw() {
    // The border lies outside the interior, so it is drawn with the whole screen as output area;
    // Select then makes ClrScr blank the interior alone.
    WholeScreen();
    if (style.frame != Frame::None) {
        const bool shadow = style.shadow;
        const FrameChars& f = style.frame == Frame::Double ? kDouble : kSingle;
        const int left = frameTopLeft.x;
        const int right = frameBottomRight.x - (shadow ? 1 : 0);
        const int bottom = frameBottomRight.y - (shadow ? 1 : 0);
        DrawFrameRow(true);
        for (int row = frameTopLeft.y + 1; row < bottom; ++row) {
            PutCell(left, row, f.vertical);
            PutCell(right, row, f.vertical);
            if (shadow) PutCell(right + 1, row, kShade);
        }
        DrawFrameRow(false);
    }
    Select();
    terminal::ClrScr();
}

void Window::Select() {
    SetOutputArea(x, y, LowerRight().x, LowerRight().y);
}

void Window::Activate() {
    Select();
    terminal::TextColor(style.colours.foreground);
    terminal::TextBackground(style.colours.background);
}

void Window::Clear() {
    Activate();
    terminal::ClrScr();
}

void Window::Prompt(std::string_view text) {
    Activate();
    PutRow(1, text);
    terminal::GotoXY(static_cast<int>(std::min(text.size(), static_cast<std::size_t>(Width()))) + 1,
                     1);
}

void Window::Put(int column, int row, std::string_view text, ColourPair colours) const {
    // A row outside the interior is dropped without an error; for columns, PutCells gets the
    // interior's left and right edges as limits.
    if (row < 1 || row > Height()) return;
    const std::uint8_t callerAttribute = terminal::TextAttr();
    ApplyColours(colours);
    PutCells(x + column - 1, y + row - 1, text, x, LowerRight().x);
    terminal::SetTextAttr(callerAttribute);
}

void Window::Put(int column, int row, std::string_view text) const {
    Put(column, row, text, style.colours);
}

void Window::PutRow(int row, std::string_view text) const {
    const auto used = static_cast<int>(std::min(text.size(), static_cast<std::size_t>(Width())));
    Put(1, row,
        std::string(text.substr(0, static_cast<std::size_t>(used))) + Spaces(Width() - used));
}

void WindowWriter::Write(std::string_view text) {
    Write(text, window_.style.colours);
}

void WindowWriter::Write(std::string_view text, ColourPair colours) {
    window_.Put(column_, row_, text, colours);
    // The column moves on even where Put cut the text, so it may pass the right edge, and later
    // writes on this row then show nothing. From column 1 or beyond, a step of one width is enough
    // for that.
    column_ += static_cast<int>(std::min(text.size(), static_cast<std::size_t>(window_.Width())));
}

void WindowWriter::ClearToEnd() {
    // With a width of 35 and the column at 30, six blanks fill 30 to 35. Further past the edge the
    // count would turn negative.
    if (column_ <= window_.Width())
        window_.Put(column_, row_, Spaces(window_.Width() - column_ + 1));
}

void WindowWriter::NewLine() {
    column_ = 1;
    ++row_;
}

void WindowWriter::MoveTo(int column, int row) {
    column_ = column;
    row_ = row;
}

void Window::WriteBorderText(int row, std::string_view text) {
    const std::uint8_t callerAttribute = terminal::TextAttr();
    // The cursor is read before the output area widens and put back after Select, which leaves it
    // at (1, 1).
    const int cursorX = terminal::WhereX();
    const int cursorY = terminal::WhereY();
    WholeScreen();
    ApplyColours(style.colours);
    DrawFrameRow(row < y);
    terminal::SetTextAttr(callerAttribute);
    if (!text.empty()) {
        const int n = static_cast<int>(text.size());
        // This is the column of the blank before the text. With x at 17, a width of 35 and 5
        // characters it is 31: the text fills 32 to 36 and the closing blank is at 37.
        const int column = (Width() - n) / 2 + x - 1;
        // A text longer than the interior is cut at the screen's edges.
        PutCells(column, row, " " + std::string(text) + " ", 1, ScreenColumns());
    }
    Select();
    terminal::GotoXY(cursorX, cursorY);
}

void Window::SetTitle(std::string_view text) {
    if (style.frame == Frame::None) platform::RunTimeError(200);
    WriteBorderText(y - 1, text);
}

void Window::SetFooter(std::string_view text) {
    if (style.frame == Frame::None) platform::RunTimeError(200);
    WriteBorderText(LowerRight().y + 1, text);
}

void Window::Done() {
    if (!isOpen) return;
    if (hasSavedBackground) {
        RestoreScreenRect(savedBackground, frameTopLeft.y, frameTopLeft.x, frameBottomRight.y,
                          frameBottomRight.x);
        savedBackground.clear();
        savedBackground.shrink_to_fit();
        hasSavedBackground = false;
    }
    isOpen = false;
}

void Window::MoveTo(std::int16_t newX, std::int16_t newY) {
    const int dx = newX - x;
    const int dy = newY - y;
    const int columns = ScreenColumns();
    const int rows = ScreenRows();
    const Point lowerRight = LowerRight();
    if (newX > columns || newY > rows || lowerRight.x + dx > columns || lowerRight.y + dy > rows ||
        frameTopLeft.x + dx < 1 || frameTopLeft.y + dy < 1 || frameBottomRight.x + dx > columns ||
        frameBottomRight.y + dy > rows) {
        platform::RunTimeError(200);
    }
    const auto shift = [dx, dy](Point& p) {
        p = {static_cast<std::int16_t>(p.x + dx), static_cast<std::int16_t>(p.y + dy)};
    };
    const auto shiftAll = [&] {
        x = newX;
        y = newY;
        shift(frameTopLeft);
        shift(frameBottomRight);
    };
    if (!isOpen) {
        shiftAll();
        return;
    }
    const int cursorX = terminal::WhereX();
    const int cursorY = terminal::WhereY();
    ScreenBuffer image;
    // The order matters when the old and new places overlap. The window's picture is taken first,
    // then the old background is put back, and after that the new place is saved; saving it sooner
    // would store parts of the window itself as background.
    SaveScreenRect(image, frameTopLeft.y, frameTopLeft.x, frameBottomRight.y, frameBottomRight.x);
    if (hasSavedBackground) {
        RestoreScreenRect(savedBackground, frameTopLeft.y, frameTopLeft.x, frameBottomRight.y,
                          frameBottomRight.x);
    }
    shiftAll();
    if (hasSavedBackground) {
        SaveScreenRect(savedBackground, frameTopLeft.y, frameTopLeft.x, frameBottomRight.y,
                       frameBottomRight.x);
    }
    RestoreScreenRect(image, frameTopLeft.y, frameTopLeft.x, frameBottomRight.y,
                      frameBottomRight.x);
    Select();
    terminal::GotoXY(cursorX, cursorY);
}

MessageLine::MessageLine(std::string_view lineText) {
    Init(lineText);
}

void MessageLine::Init(std::string_view lineText) {
    // The text is stored first because Window::Init calls Draw, which reads it.
    text = std::string(lineText);
    Window::Init(1, static_cast<std::int16_t>(ScreenRows()),
                 static_cast<std::int16_t>(ScreenColumns()),
                 static_cast<std::int16_t>(ScreenRows()), {.colours = MessageColours.normal});
}

void MessageLine::Draw() {
    Select();
    ApplyColours(MessageColours.normal);
    terminal::ClrScr();
    const int visible = VisibleLength(text);
    // On 80 columns a text of 78 gets one blank before it and fills columns 2 to 79, clear of the
    // row's last cell.
    if (visible > ScreenColumns() - 2) platform::RunTimeError(210);
    terminal::Write(Spaces((ScreenColumns() - visible) / 2));
    WriteMarked(text, MessageColours.normal, MessageColours.highlight);
}

}  // namespace tr8::ui
