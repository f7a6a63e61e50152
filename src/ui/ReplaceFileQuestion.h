#pragma once

#include <QString>

class QWidget;

// The question before a save writes over another file than the one the work came from:
// "FRNTLINE.DAT already exists in ~/work. Replace it?" with Replace and Cancel, as every
// desktop Save As asks. Cancel is the default, so that Enter pressed for something else
// replaces nothing; Escape cancels too.
namespace ReplaceFileQuestion {

// `path` is absolute. True when the user chose Replace.
bool ask(QWidget* parent, const QString& path);

}  // namespace ReplaceFileQuestion
