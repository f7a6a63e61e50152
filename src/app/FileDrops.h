#pragma once

#include <QObject>

#include <functional>

#include <QString>

class QWidget;

// Files dropped on the editor, the preview or the map window, whichever control is under the
// mouse (a grid field too): a picture (by its bytes, FileKinds) becomes the map's picture, the
// map window opening for it; anything else is loaded as Open loads it, asking first when work
// would be lost, and a file that is no front-line file gets the load's message. Drops of
// anything but a local file are left to the controls, as before. A front-line file dropped on a
// window that takes references, with Shift held, goes to `reference` instead of being loaded.
class FileDrops : public QObject {
    Q_OBJECT
  public:
    using Take = std::function<void(const QString& path)>;
    // What becomes of a dropped file: a picture goes to `picture`, anything else to `file`.
    FileDrops(Take picture, Take file, Take reference)
        : m_picture(std::move(picture)),
          m_file(std::move(file)),
          m_reference(std::move(reference)) {}

    // Lets the window take drops; the handling itself watches the whole application.
    static void acceptOn(QWidget& window);
    // And front-line files dropped with Shift as references.
    static void acceptReferencesOn(QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Take m_picture;
    Take m_file;
    Take m_reference;
};
