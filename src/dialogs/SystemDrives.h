#pragma once

#include "dialogs/DriveSource.h"

// The mounted file systems, as QStorageInfo knows them.
class SystemDrives : public DriveSource {
  public:
    QStringList roots() const override;
    bool isReady(const QString& root) const override;
};
