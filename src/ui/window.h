#pragma once

// Windows: every box on the screen. A window is a rectangle of text cells (its interior) with its
// own colours, optionally inside a single- or double-line frame, optionally with a shade shadow
// right of and below the frame, optionally saving the screen it covers so that closing it puts
// every cell back. Windows nest like a stack: close them in the reverse order of opening.
//
// Objects follow the toolkit's object model: a derived type keeps its parent's operations and
// adds its own; Init opens the object (and, for a window, draws it through the virtual Draw, so
// a derived type's Draw runs). The caller owns the object; Done closes it and releases only what
// it allocated (the saved screen). The destructor closes a window still open (a derived type
// whose Done closes more should call its own Done from its destructor).

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/colours.h"
#include "ui/screen.h"

namespace tr8::ui {

// A cell of the screen: column and row, 1-based.
struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

enum class Frame : std::uint8_t { None, Single, Double };

// How a window looks, named at the call:
//   ui::Window box(17, 7, 51, 7, {.frame = ui::Frame::Single, .colours = {15, 0}});
// The frame is single (─ │ ┌) or double (═ ║ ╔) lines round the interior; the shadow is a shade
// column right of the frame and a shade row below it; saveUnder keeps the screen the window
// covers and puts it back when the window closes.
struct WindowStyle {
    Frame frame = Frame::None;
    bool shadow = false;
    bool saveUnder = true;
    ColourPair colours;  // only the low three bits of the background show
};

// A window holds its place as the upper-left corner of its interior and the interior's size.
class Window {
  public:
    Window() = default;
    // Opens the window at once (see Init).
    Window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
           const WindowStyle& style);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens and draws the window with interior (x1, y1)-(x2, y2). On return the interior is the
    // output area, cleared in the window's colours (which are current), the cursor at (1, 1).
    // Geometry that does not fit the screen, or leaves no room for the frame or the shadow, is
    // run-time error 200.
    void Init(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              const WindowStyle& style);

    // Moves the window with what it shows; the screen under it is put back and saved anew.
    virtual void MoveTo(std::int16_t newX, std::int16_t newY);
    // Closes the window: puts back the screen under it when it was saved. A second Done does
    // nothing. The output area and colours are left as they are.
    virtual void Done();
    // The interior becomes the output area (colours unchanged), cursor at (1, 1).
    virtual void Select();
    // Draws the frame (and shadow) in the current colours and clears the interior.
    virtual void Draw();
    // Text centred in the top (title) or bottom (footer) border, written in the colours current
    // at the call; the border row is redrawn first, so a shorter text leaves nothing of a
    // longer one. Only for framed windows (else run-time error 200). The output area is the
    // interior again afterwards, the cursor where it was.
    virtual void SetTitle(std::string_view text);
    virtual void SetFooter(std::string_view text);

    // Selects the window and makes its colours current, for code that comes back to it after
    // working in another one.
    void Activate();
    // Activates the window and blanks its interior in its colours, the cursor at (1, 1).
    void Clear();
    // An entry's prompt: row 1 of the interior shows `text` and blanks after it, the window is
    // active and the cursor stands right after the text, where what is typed next appears.
    void Prompt(std::string_view text);

    // Writes the text on `row` of the interior from `column` on (both counted from the
    // interior's upper-left corner, 1-based), in the given colours or the window's: each
    // character into its own cell, cut at the interior's edges. Nothing wraps or scrolls, not even
    // in the interior's last cell, and control bytes show as their glyphs. The cursor, the output
    // area and the current colours stay as they are.
    void Put(int column, int row, std::string_view text, ColourPair colours) const;
    void Put(int column, int row, std::string_view text) const;
    // The text from column 1 of `row` and blanks after it to the right edge, in the window's
    // colours: the row shows nothing of what it showed before.
    void PutRow(int row, std::string_view text) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The lower-right corner of the interior.
    Point LowerRight() const {
        return {static_cast<std::int16_t>(x + width_ - 1),
                static_cast<std::int16_t>(y + height_ - 1)};
    }

    std::int16_t x = 0;  // upper-left corner of the interior
    std::int16_t y = 0;
    WindowStyle style;
    Point frameTopLeft;  // the rectangle drawn and saved, shadow included
    Point frameBottomRight;
    ScreenBuffer savedBackground;
    bool hasSavedBackground = false;
    bool isOpen = false;

  protected:
    void DrawFrameRow(bool top);

  private:
    void WriteBorderText(int row, std::string_view text);

    std::int16_t width_ = 0;
    std::int16_t height_ = 0;
};

// Writes into a window the way text runs on a page: from column 1 of row 1, each text after the
// one before, on the next row when asked. Everything goes through the window's Put, so a text
// that reaches the right edge is cut there and nothing ever wraps or scrolls.
class WindowWriter {
  public:
    explicit WindowWriter(const Window& window) : window_(window) {}

    // In the window's colours, or in the given ones.
    void Write(std::string_view text);
    void Write(std::string_view text, ColourPair colours);
    // Blanks from the current column to the right edge; the column stays.
    void ClearToEnd();
    void NewLine();
    void MoveTo(int column, int row);
    int Row() const { return row_; }

  private:
    const Window& window_;
    int column_ = 1;
    int row_ = 1;
};

// The hint or message line on the bottom row of the screen. It saves the row it covers, so that
// a line opened over another and closed again brings the other back.
class MessageLine : public Window {
  public:
    MessageLine() = default;
    explicit MessageLine(std::string_view text);

    // Opens the line on the bottom row in the message colours and draws the text, centred, its
    // marked spans highlighted. A text wider than ScreenColumns - 2 characters, or a span not
    // closed, is run-time error 210.
    void Init(std::string_view text);
    void Draw() override;

    std::string text;
};

}  // namespace tr8::ui
