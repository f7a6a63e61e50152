/*
 * Keeps window geometry in the settings and sets windows beside one another. Calling restore
 * attaches a WindowPlaces object to the window as an event filter, and that object calls remember
 * whenever the window is hidden, under the same key that restore reads. The placing functions work
 * on outer frames, borrowing another window's margins for one not yet shown, and OnExposure delays
 * a task until such margins can be known.
 */
#include "app/WindowPlaces.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "frontline/WindowPlacement.h"

namespace {

QString settingsKey(const QString& key) {
    return QStringLiteral("windows/%1").arg(key);
}

}  // namespace

WindowPlaces::WindowPlaces(QWidget& window, QString key) : QObject(&window), m_key(std::move(key)) {
    window.installEventFilter(this);
}

bool WindowPlaces::restore(QWidget& window, const QString& key) {
    // Owned by the window through its QObject parent. It is made before the lookup, so a window
    // with no kept place is watched too.
    new WindowPlaces(window, key);
    const QByteArray kept = QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"))
                                .value(settingsKey(key))
                                .toByteArray();
    return !kept.isEmpty() && window.restoreGeometry(kept);
}

void WindowPlaces::remember(const QWidget& window, const QString& key) {
    QSettings settings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
    settings.setValue(settingsKey(key), window.saveGeometry());
    if (const auto* main = qobject_cast<const QMainWindow*>(&window)) {
        // Each panel docked and shown as the user sized it; the others as they were.
        QVariantMap sizes = panels(key);
        for (const QDockWidget* dock : main->findChildren<QDockWidget*>()) {
            // The object name is the key in the map, so a panel without one cannot be kept.
            if (dock->isVisible() && !dock->isFloating() && !dock->objectName().isEmpty()) {
                sizes.insert(dock->objectName(), dock->size());
            }
        }
        settings.setValue(settingsKey(key) + QStringLiteral("Panels"), sizes);
    }
}

QVariantMap WindowPlaces::panels(const QString& key) {
    return QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"))
        .value(settingsKey(key) + QStringLiteral("Panels"))
        .toMap();
}

namespace {

// The frame a window will have, guessed from another one's (it has none before it is shown).
QMargins frameOf(const QWidget& other) {
    // With the frame's corner at (100, 100) and the content's at (104, 130), the left margin is 4
    // and the top 30.
    return {other.geometry().left() - other.frameGeometry().left(),
            other.geometry().top() - other.frameGeometry().top(),
            other.frameGeometry().right() - other.geometry().right(),
            other.frameGeometry().bottom() - other.geometry().bottom()};
}

}  // namespace

bool WindowPlaces::overlap(const QWidget& window, const QWidget& other) {
    const QRect frame = window.isVisible() ? window.frameGeometry()
                                           : window.geometry().marginsAdded(frameOf(other));
    return frame.intersects(other.frameGeometry());
}

void WindowPlaces::placeBeside(QWidget& window, const QWidget& other) {
    QScreen* screen = other.screen();
    if (!screen) {
        return;
    }
    const QMargins frame = frameOf(other);
    // The placement reckons with the frame included: 400x300 with margins 4, 30, 4 and 4 asks for
    // 408x334. Then resize wants the size without the frame, while move wants the frame's own
    // corner, so only the size is shrunk back.
    const QSize size = window.size().grownBy(frame);
    const QRect place =
        WindowPlacement::beside(other.frameGeometry(), size, screen->availableGeometry(),
                                window.minimumSizeHint().width() + frame.left() + frame.right());
    window.resize(place.size().shrunkBy(frame));
    window.move(place.topLeft());
}

namespace {

// Runs its task once, at the first of the window's exposure or its timer.
class OnExposure : public QObject {
  public:
    OnExposure(QWindow& window, std::function<void()> then)
        : QObject(&window), m_then(std::move(then)) {
        window.installEventFilter(this);
        QTimer::singleShot(500, this, [this] { run(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Expose events also arrive when a window stops being exposed, hence the second test.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // After Qt's own handling of the exposure, which paints the editor first.
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void run() {
        // Several exposures and the timer can each queue a run before deleteLater takes effect;
        // the emptied m_then makes the later ones do nothing. It is emptied before the call, so a
        // task that runs an event loop cannot start itself again.
        if (m_then) {
            const std::function<void()> then = std::move(m_then);
            m_then = nullptr;
            then();
            deleteLater();
        }
    }
    std::function<void()> m_then;
};

}  // namespace

void WindowPlaces::whenExposed(QWindow& window, std::function<void()> then) {
    new OnExposure(window, std::move(then));
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == parent()) {
        remember(*static_cast<QWidget*>(watched), m_key);
    }
    // The event is passed on, so the window still handles its own hiding.
    return QObject::eventFilter(watched, event);
}
