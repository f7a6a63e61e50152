/*
 * Builds the icon on the first call and returns copies of it.
 */
#include "ui/AppIcon.h"

QIcon appIcon() {
    static const QIcon icon(QStringLiteral(":/korvane/icon.png"));
    return icon;
}
