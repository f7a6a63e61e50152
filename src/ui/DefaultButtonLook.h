#pragma once

#include <QObject>

class QPushButton;
class QWidget;

// Outside a QDialog, Qt leaves the default look on whichever button was made default, even
// while Enter would press another. This keeps it on the button that Enter presses: the focused
// button, else the window's own default (`fallback`, or none).
class DefaultButtonLook : public QObject {
    Q_OBJECT
  public:
    DefaultButtonLook(QWidget* window, QPushButton* fallback);

  private:
    void follow();

    QWidget* m_window;
    QPushButton* m_fallback;
};
