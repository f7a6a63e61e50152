#include "app/FileDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "app/FileKinds.h"
#include "frontline/FileName.h"

namespace {

const char* const kTakesDrops = "korvaneTakesFileDrops";
const char* const kTakesReferences = "korvaneTakesReferences";

// The first local file of the drop, by its bytes: a URL's percent-encoding names bytes, which
// need not be UTF-8.
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && url.host().isEmpty()) {
            const QByteArray bytes =
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            if (!bytes.isEmpty()) {
                return FileName::decode(bytes);
            }
        }
    }
    return {};
}

}  // namespace

void FileDrops::acceptReferencesOn(QWidget& window) {
    acceptOn(window);
    window.setProperty(kTakesReferences, true);
}

void FileDrops::acceptOn(QWidget& window) {
    window.setAcceptDrops(true);
    window.setProperty(kTakesDrops, true);
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !window->property(kTakesDrops).toBool()) {
        return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = droppedFile(drop->mimeData());
    if (path.isEmpty()) {
        return false;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // After the drop has ended: the question or a message must not run inside it, while
        // the program the file came from waits for the answer.
        // A picture, on any window, goes under the lines of the map, which opens for it.
        QPointer<QWidget> target(window);
        const bool asReference = (drop->modifiers() & Qt::ShiftModifier) != 0 &&
                                 window->property(kTakesReferences).toBool();
        QTimer::singleShot(0, this, [this, target, path, asReference] {
            if (!target) {
                return;
            }
            const FileKinds::Kind kind = FileKinds::of(path);
            if (kind == FileKinds::Kind::Picture) {
                m_picture(path);
            } else if (asReference && kind == FileKinds::Kind::FrontLines) {
                m_reference(path);
            } else {
                m_file(path);
            }
        });
    }
    return true;
}
