#pragma once

#include <memory>

#include <QString>
#include <QStringList>

// Where the drive list learns which drives there are. On this platform the drives are the
// mounted file systems, named by their root paths. Tests install their own source, since they
// can neither unplug a drive nor, as root, be refused entry to one.
class DriveSource {
  public:
    virtual ~DriveSource();

    virtual QStringList roots() const = 0;
    // A drive is ready when its root can be entered and read.
    virtual bool isReady(const QString& root) const = 0;

    // The drive that holds the path: the longest root that contains it.
    QString driveOf(const QString& path) const;
    // The working directory when it lies on the drive, otherwise the drive's root.
    QString currentDirectory(const QString& root) const;

    static const DriveSource& current();
    // Replaces the source for the rest of the run; null puts the system's back.
    static void install(std::unique_ptr<DriveSource> source);
};
