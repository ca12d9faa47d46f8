#pragma once
// Child controls on a form: a check box, a label that wraps its text and
// takes the height the text needs, an icon image and a plain coloured bar.
// Each is a child window of a system class owned by its object; the form it
// sits on hands it its notifications (WM_COMMAND) and asks it for its
// colours (WM_CTLCOLOR...), so a control paints and reacts without the form
// knowing what it is.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "win_shared/handles.h"

namespace vorlane::framework {

class Control {
 public:
  Control() = default;
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  [[nodiscard]] HWND Handle() const noexcept { return handle_; }
  // Position and size in the parent's client coordinates.
  void SetBounds(int left, int top, int width, int height);
  [[nodiscard]] RECT Bounds() const noexcept;
  void SetVisible(bool visible);
  [[nodiscard]] bool Visible() const noexcept;
  // The colour painted behind the control's text; CLR_INVALID for the system's.
  void SetBackgroundColour(COLORREF colour);
  void SetTextColour(COLORREF colour) noexcept { textColour_ = colour; }
  [[nodiscard]] COLORREF TextColour() const noexcept { return textColour_; }

  // The control object behind a child window, or null.
  [[nodiscard]] static Control* FromHandle(HWND window) noexcept;
  // For the parent form: a notification code from WM_COMMAND, and the brush
  // for WM_CTLCOLOR... (null: the default colours).
  virtual void Notify(WORD /*code*/) {}
  [[nodiscard]] HBRUSH PaintColours(HDC dc) noexcept;

 protected:
  // Creates the child window (hidden unless style has WS_VISIBLE); throws
  // std::runtime_error when that fails.
  void CreateChild(HWND parent, const char* className, DWORD style, std::string_view text, int id);

 private:
  HWND handle_ = nullptr;  // destroyed with the object unless the parent took it first
  Brush background_;
  COLORREF backgroundColour_ = CLR_INVALID;
  COLORREF textColour_ = CLR_INVALID;
};

// A check box without text of its own; it is not a Tab stop.
class CheckBox : public Control {
 public:
  void Create(HWND parent, int id);
  [[nodiscard]] bool Checked() const noexcept;
  void SetChecked(bool checked);
  // Raised when the user clicks it (after it toggled itself).
  std::function<void()> OnClick;
  void Notify(WORD code) override;
};

// A label whose text wraps at its width. Setting its text or font measures
// it again at the width it has then and takes that height; changing only
// its width keeps the height.
class Label : public Control {
 public:
  void Create(HWND parent, int id, bool centred);
  void SetText(std::string text);
  [[nodiscard]] const std::string& Text() const noexcept { return text_; }
  // The label owns the font from here on.
  void SetFont(Font font);
  [[nodiscard]] HFONT FontHandle() const noexcept { return font_.Get(); }
  // The height the text needs wrapped at width (an empty text needs one line).
  [[nodiscard]] int MeasureHeight(int width) const;
  std::function<void()> OnClick;
  void Notify(WORD code) override;

 private:
  void AdjustHeight();
  std::string text_;
  Font font_;
  bool centred_ = false;
};

// An icon drawn at the size of the control.
class Image : public Control {
 public:
  void Create(HWND parent, int id);
  // The icon is not owned (a shared resource icon).
  void SetIcon(HICON icon);
};

// A rectangle of one colour (a separator line).
class ColourBar : public Control {
 public:
  void Create(HWND parent, int id);
};

// A logical font: height as for CreateFont (negative = character height in
// pixels), face, pitch (0 default, 1 variable, 2 fixed) and style.
[[nodiscard]] Font MakeFont(int height, std::string_view faceName, int pitch, bool bold, bool italic, bool underline,
                            bool strikeOut);
// The screen's logical pixels per inch, vertically.
[[nodiscard]] int ScreenPixelsPerInch();

}  // namespace vorlane::framework
