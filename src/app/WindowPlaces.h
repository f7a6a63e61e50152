#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QVariantMap>

class QWidget;
class QWindow;

// Windows that come back where the user left them: each one's place and size kept in the
// settings under its key whenever it is hidden (closed, or the program ends), and given back
// by Qt's restoreGeometry, which keeps it within a screen there is now.
class WindowPlaces : public QObject {
    Q_OBJECT
  public:
    // Gives the window its kept place; false when none is kept. From then on its place is kept.
    static bool restore(QWidget& window, const QString& key);
    // A main window's panels are kept too, each one's size by its name.
    static void remember(const QWidget& window, const QString& key);
    static QVariantMap panels(const QString& key);
    // A window shown for the first time beside another one: see WindowPlacement::beside.
    static void placeBeside(QWidget& window, const QWidget& other);
    // Whether the window, at its place (with the frame it will have, when it is not shown
    // yet), would cover part of the other one.
    static bool overlap(const QWidget& window, const QWidget& other);
    // Runs `then` once the window is on the screen (a window manager has placed it by then), or
    // after half a second at the latest.
    static void whenExposed(QWindow& window, std::function<void()> then);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    WindowPlaces(QWidget& window, QString key);
    QString m_key;
};
