#pragma once

#include <QPushButton>

// A push button that shows the keyboard focus with the style's own focus frame, also when it
// is the default button: Fusion marks focus only by the outline that a default button has
// anyway, so a focused default button looked the same as an unfocused one.
class FocusFrameButton : public QPushButton {
    Q_OBJECT
  public:
    FocusFrameButton(const QString& caption, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
