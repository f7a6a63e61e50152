/*
 * Sorts a path into front-line file, picture or neither by asking two readers in turn, the picture
 * reader only when the first has said no.
 */
#include "app/FileKinds.h"

#include "frontline/FrontLineFile.h"
#include "picture/PictureReader.h"

namespace FileKinds {

Kind of(const QString& path) {
    if (FrontLineFile::isFrontLineFile(path)) {
        return Kind::FrontLines;
    }
    return PictureReader::isPicture(path) ? Kind::Picture : Kind::Neither;
}

bool isFrontLineName(const QString& path) {
    const Kind kind = of(path);
    return kind == Kind::FrontLines ||
           (kind == Kind::Neither && path.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive));
}

}  // namespace FileKinds
